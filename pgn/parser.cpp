#include "pgn/parser.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pgn/symbol_scan.h"
#include "text/decimal.h"

namespace {

bool IsTagSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

[[gnu::always_inline]] inline std::string_view Trimmed(std::string_view text) {
    if (text.empty() || (!IsTagSpace(text.front()) && !IsTagSpace(text.back()))) return text;
    std::size_t end = text.size();
    while (end > 0 && IsTagSpace(text[end - 1])) --end;
    std::size_t begin = 0;
    while (begin < end && IsTagSpace(text[begin])) ++begin;
    return text.substr(begin, end - begin);
}

// The number of plain string characters (IsPlainStringCharacter) from p on,
// when a character that is none stands among the 16 bytes p[0..15] (all of
// which must be readable); else 16.
inline std::size_t PlainStringRunIn16(const char* p) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(' ')), _mm_set1_epi8(' '));
    const __m128i space = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
    const __m128i quote = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
    const __m128i backslash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'));
    // At most ' ' and not ' ': the control characters.
    const __m128i refused = _mm_or_si128(_mm_andnot_si128(space, control), _mm_or_si128(quote, backslash));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(refused));
    return mask != 0 ? static_cast<std::size_t>(std::countr_zero(mask)) : 16;
#else
    std::size_t n = 0;
    while (n < 16 && IsPlainStringCharacter(static_cast<unsigned char>(p[n]))) ++n;
    return n;
#endif
}

// A tag pair's line after its "[" in the common form `Name "Value"]` and the
// line end, as the tokens would read it.
struct PlainTagLine {
    std::string_view name;
    std::string_view value;  // trimmed
    const char* end;         // past the line end
};

// Whether [p, end) begins with such a line, which is then told of.
[[gnu::always_inline]] inline bool ScanPlainTagLine(const char* p, const char* const end, PlainTagLine& line) {
    auto skipBlanks = [&p, end] {
        while (p != end && IsBlank(*p)) ++p;
    };
    skipBlanks();
    if (p == end || !IsSymbolStart(static_cast<unsigned char>(*p))) return false;
    const char* const name = p;
    std::size_t nameSize;
    if (end - p >= 16) {
        nameSize = SymbolRunIn16(p);
        if (nameSize == 16) nameSize = SymbolRunLengthFrom(std::string_view(p, static_cast<std::size_t>(end - p)), 16);
    } else {
        nameSize = SymbolRunLength(std::string_view(p, static_cast<std::size_t>(end - p)));
    }
    p += nameSize;
    // Most lines: one blank between the name and the value.
    if (end - p >= 2 && p[0] == ' ' && p[1] == '"') {
        ++p;
    } else {
        skipBlanks();
        if (p == end || *p != '"') return false;
    }
    const char* const value = ++p;
    for (;;) {
        if (end - p < 16) {
            while (p != end && IsPlainStringCharacter(static_cast<unsigned char>(*p))) ++p;
            break;
        }
        const std::size_t run = PlainStringRunIn16(p);
        p += run;
        if (run < 16) break;
    }
    if (p == end || *p != '"') return false;
    const char* const valueEnd = p++;
    if (end - p >= 2 && p[0] == ']' && p[1] == '\n') {
        // Most lines end so.
        p += 2;
    } else {
        skipBlanks();
        if (p == end || *p != ']') return false;
        ++p;
        skipBlanks();
        // The line end: LF, CR LF or CR, as the tokenizer takes it.
        if (p == end || (*p != '\n' && *p != '\r')) return false;
        if (*p++ == '\r') {
            if (p == end) return false;
            if (*p == '\n') ++p;
        }
    }
    line.name = std::string_view(name, nameSize);
    line.value = Trimmed(std::string_view(value, static_cast<std::size_t>(valueEnd - value)));
    line.end = p;
    return true;
}

// The decimal value of a glyph's digits, saturated at the largest int.
int GlyphNumber(const std::string& digits) {
    const char* p = digits.data();
    return ReadDecimal(p, p + digits.size(), std::numeric_limits<int>::max());
}

// A message naming the line of text where it was found.
std::string LineMessage(const char* format, int line) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, line);
    return buffer;
}

// A game keeps every warning, one line each, in the order of the input.
void AppendInvalidMoveWarning(std::string& message, int line, const CPosition& position, std::string_view text,
                              bool mainBranch) {
    char head[96];
    std::snprintf(head, sizeof head, "Warning: Line %d: Invalid move: %d.%s \"", line, position.GetFullMoveNumber(),
                  position.IsWhiteToMove() ? "" : "..");
    if (!message.empty()) message += '\n';
    message += head;
    message += text;
    message += mainBranch ? "\" -- game truncated" : "\" -- variation truncated";
}

// A position and what is known about check in it.
struct KnownPosition {
    CPosition position;
    CheckFacts check;
};

// One open branch of the movetext: the main branch or a variation.
//
// The last move read is made on the position only when the branch reads its
// next move: until then the position is the one before that move, where a
// variation opened after it begins, and the last move of a branch is never
// made at all. So each move is made once, and no position is copied but for
// a variation.
struct Branch {
    Branch(const KnownPosition& start, CGameNode* at) : current(start), node(at) {}

    // Where the next move is played: the position after the last move.
    KnownPosition& Current() {
        if (!pending.IsNull()) {
            current.check = current.position.GetCheckFactsAfter(pending, current.check);
            current.position.MakeMove(pending);
            pending = Move();
            // The node of the pending move keeps what was found out (for
            // the SAN that the export writes of it).
            node->SetGivesCheck(current.check.sideToMoveInCheck);
        }
        return current;
    }

    // Before the last move of this branch. Before the first move it is the
    // standard start position whatever the branch's start: a variation opened
    // there is read from the standard start position, even under a FEN tag
    // (deliberate, and kept), by the game's rules (standard or Chess960). A
    // branch that has read a move always holds it as pending here: it is
    // made only as the next move is read, and a move that is refused closes
    // the branch.
    KnownPosition Previous() const {
        if (!pending.IsNull()) return current;
        KnownPosition standard;
        standard.position.chess960 = current.position.chess960;
        return standard;
    }

    // Takes a legal move of Current(), whose node is `child`.
    void Advance(Move move, CGameNode* child) {
        pending = move;
        node = child;
    }

    KnownPosition current;  // before the pending move, if any
    Move pending;           // the last move read, not made on current yet
    CGameNode* node;        // where the next move hangs
};

// Whether a move text names the piece and the destination square alone
// ("Nf3", "Qxd8+"): the move read from it is then the only legal move of
// that piece onto that square, and its SAN needs no origin.
bool NamesNoOrigin(std::string_view text) {
    if (text.size() < 3) return false;
    const char piece = text[0];
    if (piece != 'N' && piece != 'B' && piece != 'R' && piece != 'Q') return false;
    std::size_t i = text[1] == 'x' ? 2 : 1;
    if (text.size() - i < 2 || text[i] < 'a' || text[i] > 'h' || text[i + 1] < '1' || text[i + 1] > '8') return false;
    for (i += 2; i < text.size(); ++i)
        if (text[i] != '+' && text[i] != '#') return false;
    return true;
}

}  // namespace

// After an invalid move on the main branch: skips to the end of the game's
// movetext; a result token that ends it is kept in the game. The text of
// the tokens passed over is not kept.
template <typename Tokens>
void CPgnParser::SkipRestOfGame(Tokens& tokens, CGame& game) {
    const CTextDropped dropped(tokens.Lexer());
    for (;;) {
        const PgnTokenType t = tokens.NextToken(true);
        if (t == tokResult) game.SetMovetextResult(tokens.GetText());
        if (t == tokEndOfInput || t == tokResult) return;
        if (t == tokLeftBracket) {
            tokens.UngetToken();
            return;
        }
    }
}

// After an invalid move in a variation: nested variations inside the
// skipped part are counted, so that only the ")" of this variation ends it;
// that ")" is left for the level below. A result at this variation's own
// level ends it and is consumed. A "[" or the end of the input ends the
// skipping too, and the level below then reports the variation as not
// closed.
template <typename Tokens>
void CPgnParser::SkipRestOfVariation(Tokens& tokens) {
    const CTextDropped dropped(tokens.Lexer());
    long nested = 0;
    for (;;) {
        switch (tokens.NextToken(true)) {
            case tokLeftParen:
                ++nested;
                break;
            case tokRightParen:
                if (nested == 0) {
                    tokens.UngetToken();
                    return;
                }
                --nested;
                break;
            case tokResult:
                if (nested == 0) return;
                break;
            case tokLeftBracket:
                tokens.UngetToken();
                return;
            case tokEndOfInput:
                return;
            default:
                break;
        }
    }
}

// The movetext of one game, its variations included, from the tokens of
// `Tokens` (the parser itself, or the tokens that SkipMovetext passed over
// and then the parser's). Variations are read with an explicit stack of open
// branches rather than by recursion, so the input cannot exhaust the call
// stack. Ending a level does what returning from a nested read would: the
// level below then expects ")".
//
// With a CMainBranchWriter, the main branch is told to it as it is read and
// makes no nodes, until a variation opens or the writer asks for the tree;
// from there on the rest of the game is read into the tree as without one.
template <typename Tokens>
class CPgnParser::CMovetextReader {
public:
    // What is left after a token: more to read, the main branch read to its
    // end, or a failure that the message describes.
    enum class Step { kReadOn, kDone, kFailed };

    CMovetextReader(Tokens& tokens, CGame& game, std::string& message) : CMovetextReader(tokens, game, message, {}) {}

    // The writer's part: the writer, and the parser's strings that hold the
    // comments it is told.
    struct Writing {
        CMainBranchWriter* writer = nullptr;
        std::string* reached = nullptr;
        std::string* played = nullptr;
    };
    CMovetextReader(Tokens& tokens, CGame& game, std::string& message, const Writing& writing)
        : m_tokens(tokens),
          m_game(game),
          m_message(message),
          m_writing(writing),
          m_bWriting(writing.writer != nullptr),
          m_bComments(m_bWriting && writing.writer->WantsComments()),
          m_bSan(m_bWriting && writing.writer->WritesSan()) {
        if (m_bComments) {
            m_writing.reached->clear();
            m_writing.played->clear();
        }
    }

    LoadOutcome Read(const CPosition& start, CGameNode* node) {
        // The root outlives the games read into its record: a comment of an
        // earlier game's is no comment of this one.
        node->ClearComment();
        m_branches.emplace_back(KnownPosition{start, start.GetCheckFacts()}, node);
        for (;;) {
            const Step step = ReadToken();
            if (step == Step::kFailed) return LoadOutcome::kFailed;
            if (step == Step::kDone) return m_bCutShort ? LoadOutcome::kCutShort : LoadOutcome::kLoaded;
        }
    }

private:
    // ReadToken and PlayMove run once per token and once per move: they are
    // kept inline in the loop of Read.
    [[gnu::always_inline]] Step ReadToken() {
        // Move numbers mean nothing here: the tokenizer passes over them.
        const PgnTokenType t = m_tokens.NextMovetextToken();
        switch (t) {
            case tokLeftBracket:
            case tokRightParen:
                m_tokens.UngetToken();
                return CloseBranch();
            case tokResult:
                if (m_branches.size() == 1) m_game.SetMovetextResult(m_tokens.GetText());
                return CloseBranch();
            case tokEndOfInput:
                return CloseBranch();
            case tokNag:
                if (WritesPendingMove())
                    m_nPendingNag = GlyphNumber(m_tokens.GetText());
                else
                    m_branches.back().node->SetNag(GlyphNumber(m_tokens.GetText()));
                return Step::kReadOn;
            case tokComment:
                // The first comment after a move is the one engines write
                // their score in; later ones at the same node are dropped.
                if (!WritesPendingMove()) {
                    m_branches.back().node->AddComment(m_tokens.GetTextView());
                } else if (m_bComments && !m_bPendingComment) {
                    m_writing.played->assign(m_tokens.GetTextView());
                    m_bPendingComment = true;
                }
                return Step::kReadOn;
            case tokLeftParen:
                return OpenVariation();
            default:
                return PlayMove(m_tokens.GetTextView());
        }
    }

    // Closes the innermost branch; the main branch ends the movetext.
    Step CloseBranch() {
        if (m_branches.size() == 1) {
            if (m_bWriting) EndWriting();
            return Step::kDone;
        }
        m_branches.pop_back();
        if (m_tokens.NextToken(true) != tokRightParen) {
            m_tokens.UngetToken();
            m_message = LineMessage("Error: Line %d: Missing ')' after variation", m_tokens.GetLine());
            return Step::kFailed;
        }
        return Step::kReadOn;
    }

    // A variation is an alternative to the last move of the branch it opens
    // in, read from the position before that move.
    Step OpenVariation() {
        if (static_cast<int>(m_branches.size()) > kMaxVariationDepth) {
            m_message = LineMessage("Error: Line %d: Variations nested too deeply", m_tokens.GetLine());
            return Step::kFailed;
        }
        if (m_bWriting) ReadIntoTree();
        Branch& branch = m_branches.back();
        // The variation's container (see tree/game_node.h).
        CGameNode* container = CGameNode::Create(*m_game.GetNodePool(), Move(0));
        branch.node->GetVariationAnchor()->AddChild(container);
        const KnownPosition from = branch.Previous();  // a copy: the stack may move
        m_branches.emplace_back(from, container);
        return Step::kReadOn;
    }

    [[gnu::always_inline]] Step PlayMove(std::string_view text) {
        Branch& branch = m_branches.back();
        bool intoTree = false;
        if (m_bWriting && !branch.pending.IsNull()) intoTree = !WritePendingMove(branch);
        const KnownPosition& current = m_bWriting ? branch.current : branch.Current();
        Move move;
        if (!current.position.ReadSan(text, move, current.check)) {
            // A refused move cuts the branch it stands in: on the main branch
            // the rest of the game, in a variation the rest of that
            // variation, after which the game goes on.
            const bool mainBranch = m_branches.size() == 1;
            AppendInvalidMoveWarning(m_message, m_tokens.GetLine(), current.position, text, mainBranch);
            m_bCutShort = true;
            if (mainBranch) {
                m_game.SetCutShort();
                CPgnParser::SkipRestOfGame(m_tokens, m_game);
            } else {
                CPgnParser::SkipRestOfVariation(m_tokens);
            }
            return CloseBranch();
        }
        if (m_bWriting) {
            branch.pending = move;
            m_bPendingNoRival = m_bSan && NamesNoOrigin(text);
            if (intoTree) ReadIntoTree();
            return Step::kReadOn;
        }
        CGameNode* child = branch.node->FindChild(move);
        if (child == nullptr) {
            child = CGameNode::Create(*m_game.GetNodePool(), move);
            branch.node->AddChild(child);
        }
        branch.Advance(move, child);
        return Step::kReadOn;
    }

    // While the writer is told the main branch (the only branch then): the
    // glyph and comment of a move read but not made yet are kept here, those
    // before the first move go to the root.
    bool WritesPendingMove() const { return m_bWriting && !m_branches.back().pending.IsNull(); }

    // Makes the pending move of the main branch, telling the writer of the
    // position it is played from; false when the writer asks for the tree.
    bool WritePendingMove(Branch& branch) {
        KnownPosition& current = branch.current;
        const Move move = branch.pending;
        const CheckFacts after = current.position.GetCheckFactsAfter(move, current.check);
        const SanFacts facts{after.sideToMoveInCheck, CheckFacts::kUnknown, m_bPendingNoRival};
        const bool goOn = m_writing.writer->Played(current.position, current.check, move, facts, Reached(), Played());
        current.check = after;
        current.position.MakeMove(move);
        branch.pending = Move();
        m_lastMade = move;
        m_nPendingNag = 0;
        if (m_bComments) {
            std::swap(*m_writing.reached, *m_writing.played);
            m_writing.played->clear();
            m_bPendingComment = false;
        }
        return goOn;
    }
    std::string_view Reached() const { return m_bComments ? std::string_view(*m_writing.reached) : std::string_view(); }
    std::string_view Played() const { return m_bComments ? std::string_view(*m_writing.played) : std::string_view(); }

    // The main branch ends: its last move is made and the writer told of the
    // position it leads to.
    void EndWriting() {
        Branch& branch = m_branches.back();
        if (!branch.pending.IsNull()) WritePendingMove(branch);
        m_writing.writer->Ended(branch.current.position, branch.current.check, Reached());
    }

    // The rest of the game goes into the tree: from the node of the move
    // that led to the current position (the root when none did), which
    // gets the node of the pending move as its child.
    void ReadIntoTree() {
        m_bWriting = false;
        Branch& branch = m_branches.back();
        CGameNode* at = branch.node;
        CNodePool& pool = *m_game.GetNodePool();
        if (!m_lastMade.IsNull()) {
            CGameNode* reached = CGameNode::Create(pool, m_lastMade);
            reached->SetGivesCheck(branch.current.check.sideToMoveInCheck);
            if (m_bComments) reached->AddComment(*m_writing.reached);
            at->AddChild(reached);
            at = reached;
        }
        m_writing.writer->TreeFollows(branch.current.position, at);
        branch.node = at;
        if (branch.pending.IsNull()) return;
        CGameNode* child = CGameNode::Create(pool, branch.pending);
        child->SetNag(m_nPendingNag);
        if (m_bPendingComment) child->AddComment(*m_writing.played);
        at->AddChild(child);
        branch.node = child;
    }

    Tokens& m_tokens;
    CGame& m_game;
    std::string& m_message;
    std::vector<Branch> m_branches;  // the open branches, the main one first
    bool m_bCutShort = false;        // a warning was given

    // Telling the writer (see Writing).
    Writing m_writing;
    bool m_bWriting;   // the main branch is told to the writer, not read into the tree
    bool m_bComments;  // and the writer wants its comments
    bool m_bSan;       // and writes the moves' SAN
    // Of the pending move of the main branch, while it is told to the
    // writer: a comment was read after it, its text names no origin, its
    // glyph; and the move made last.
    bool m_bPendingComment = false;
    bool m_bPendingNoRival = false;
    int m_nPendingNag = 0;
    Move m_lastMade;
};

LoadOutcome CPgnParser::LoadGame(CGame& game, std::string& message) {
    const LoadOutcome tags = LoadTags(game, message);
    if (tags == LoadOutcome::kFailed) return tags;
    return LoadMovetext(game, message);
}

LoadOutcome CPgnParser::LoadTags(CGame& game, std::string& message) {
    m_bResultCut = false;
    try {
        return ReadTags(game, message);
    } catch (const std::bad_alloc&) {
        return OutOfMemory(game, message);
    }
}

LoadOutcome CPgnParser::LoadMovetext(CGame& game, std::string& message) { return LoadMovetext(game, message, nullptr); }

LoadOutcome CPgnParser::LoadMovetext(CGame& game, std::string& message, CMainBranchWriter* writer) {
    try {
        const LoadOutcome outcome = ReadMovetext(game, message, writer);
        // A main branch read to the end of the input, with no result.
        m_bResultCut =
            outcome != LoadOutcome::kFailed && m_nTokenType == tokEndOfInput && game.GetMovetextResult().empty();
        return outcome;
    } catch (const std::bad_alloc&) {
        return OutOfMemory(game, message);
    }
}

// What the game holds goes first, so that there is memory to go on with; the
// reading goes on from where it stopped.
LoadOutcome CPgnParser::OutOfMemory(CGame& game, std::string& message) {
    game.ReleaseStorage();
    std::string().swap(m_strToken);
    std::string().swap(m_strTagName);
    std::string().swap(m_strTagValue);
    std::string().swap(m_strReachedComment);
    std::string().swap(m_strPlayedComment);
    std::vector<SkippedToken>().swap(m_aSkipped);
    std::string().swap(m_strSkippedText);
    m_bShortText = false;
    message = LineMessage("Error: Line %d: Game too large for the memory available", GetLine());
    return LoadOutcome::kFailed;
}

std::string CPgnParser::TakeInputEndWarning(bool& unclosed) {
    const UnclosedAtEnd open = GetUnclosed();
    ClearUnclosed();
    const bool resultCut = m_bResultCut;
    m_bResultCut = false;
    unclosed = open.what != OpenAtEnd::kNone;
    const char* what = nullptr;
    switch (open.what) {
        case OpenAtEnd::kNone:
            return resultCut ? LineMessage("Warning: Line %d: The input ends before the game's result", GetLine())
                             : std::string();
        case OpenAtEnd::kComment:
            what = "Comment";
            break;
        case OpenAtEnd::kString:
            what = "String";
            break;
        case OpenAtEnd::kTagPair:
            what = "Tag pair";
            break;
    }
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "Warning: Line %d: %s opened on line %d is not closed at the end of the input",
                  GetLine(), what, open.line);
    return buffer;
}

LoadOutcome CPgnParser::ReadTags(CGame& game, std::string& message) {
    message.clear();
    int tagPairs = 0;
    for (;;) {
        while (ReadBufferedTagLine(game)) ++tagPairs;
        const PgnTokenType t = NextToken(true);
        if (t != tokLeftBracket) {
            if (t == tokEndOfInput && tagPairs == 0) {
                message = LineMessage("Error: Line %d: Unexpected End-of-file", GetLine());
                return LoadOutcome::kFailed;
            }
            break;
        }
        ReadTagPair(game);
        ++tagPairs;
    }
    UngetToken();
    if (tagPairs == 0) {
        message = LineMessage("Error: Line %d: No PGN Headers found", GetLine());
        return LoadOutcome::kFailed;
    }
    return LoadOutcome::kLoaded;
}

LoadOutcome CPgnParser::ReadMovetext(CGame& game, std::string& message, CMainBranchWriter* writer) {
    switch (game.ReadStartPosition()) {
        case CGame::StartProblem::kNone:
            break;
        case CGame::StartProblem::kUnsupportedVariant:
            // Nothing of its movetext is read: the rules of chess would make
            // positions of it that never stood.
            message = LineMessage("Error: Line %d: Unsupported variant \"", GetLine()) + game.GetTag("Variant") + '"';
            return LoadOutcome::kFailed;
        case CGame::StartProblem::kInvalidPosition:
            message = LineMessage("Error: Line %d: Invalid start position", GetLine());
            return LoadOutcome::kFailed;
    }
    CMovetextReader<CPgnParser> reader(*this, game, message, {writer, &m_strReachedComment, &m_strPlayedComment});
    return reader.Read(game.GetStartPosition(), game.GetRoot());
}

bool CPgnParser::ReadPlainTagPair(CGame& game) {
    const std::string_view buffered = m_pStream->Buffered();
    PlainTagLine line;
    if (!ScanPlainTagLine(buffered.data(), buffered.data() + buffered.size(), line)) return false;
    m_pStream->TakeBuffered(static_cast<std::size_t>(line.end - buffered.data()));
    game.SetTag(line.name, line.value);
    return true;
}

bool CPgnParser::ReadBufferedTagLine(CGame& game) {
    if (m_bTokenPushedBack) return false;
    const std::string_view buffered = m_pStream->Buffered();
    const char* p = buffered.data();
    const char* const end = p + buffered.size();
    // What NextToken(true) passes over before a "[".
    while (p != end && static_cast<unsigned char>(*p) <= ' ') ++p;
    if (p == end || *p != '[') return false;
    PlainTagLine line;
    if (!ScanPlainTagLine(p + 1, end, line)) return false;
    m_pStream->TakeBuffered(static_cast<std::size_t>(line.end - buffered.data()));
    game.SetTag(line.name, line.value);
    return true;
}

// The rest of the line after "[": a symbol first is the name, everything else
// but "]" makes up the value.
void CPgnParser::ReadTagPair(CGame& game) {
    if (ReadPlainTagPair(game)) return;
    const int line = GetLine();  // of the "["
    std::string& name = m_strTagName;
    std::string& value = m_strTagValue;
    name.clear();
    value.clear();
    PgnTokenType t = NextToken(false);
    bool ended = t == tokEndOfLine || t == tokEndOfInput;
    bool closed = t == tokRightBracket;
    if (t == tokSymbol)
        name = GetText();
    else if (!ended && !closed)
        value = GetText();
    while (!ended) {
        t = NextToken(false);
        if (t == tokEndOfLine || t == tokEndOfInput) break;
        if (t == tokRightBracket) {
            closed = true;
            continue;
        }
        if (!value.empty()) value += ' ';
        value += GetText();
    }
    // The end of the input before the "]": the pair is cut off, a string in
    // it with it. A comment that the end cut off is told of as such, since
    // it may have taken much more than the pair's line.
    if (t == tokEndOfInput && !closed && GetUnclosed().what != OpenAtEnd::kComment)
        NoteUnclosed(OpenAtEnd::kTagPair, line);
    const std::string_view trimmedName = Trimmed(name);
    game.SetTag(trimmedName.empty() ? std::string_view("InvalidTag") : trimmedName, Trimmed(value));
}

// Passing over a game's movetext without its moves.
//
// Where the movetext reader ends a game depends on the tokens and, in a few
// places, on whether the moves are legal: an invalid move on the main branch
// makes it skip to the first result, "[" or end of the input at any depth
// (SkipRestOfGame), one in a variation to the ")" of that variation
// (SkipRestOfVariation). SkipMovetext reads the tokens as the reader would if
// every move were legal, keeping only the depth of the open variations. Over
// the tokens it passes, every state that the reader can be in agrees with
// that depth: reading on normally at that depth; skipping the rest of a
// variation at a lower level, with the variations opened inside it counted
// (the same depth); or skipping the rest of the game, to which only a
// result, a "[" and the end of the input mean anything. So the reader, in
// whatever state, ends where SkipMovetext ends:
//  - at a result on the main branch (consumed): the reader reading on ends
//    there, one skipping the rest of the game too, and one skipping the rest
//    of a variation cannot be on the main branch;
//  - at a "[" (pushed back): the game ends there, or fails, and SkipToTagLine
//    after the failure keeps that "[";
//  - at the end of the input on the main branch: every state ends there.
// Three tokens are read differently by the different states: a result in a
// variation (it ends the variation, or the game, or nothing), a ")" on the
// main branch (it ends the game, or nothing) and a "(" past the nesting limit
// (a failure, or nothing); and so is the end of the input inside a
// variation (how often it is read again). At such a token the game is read
// with its moves played, from the start of its movetext. Such games are
// rare: of the 133,000 games of the corpus that the tests read, none.
//
// Two ways to do all that. Where the whole movetext stands in the stream's
// buffer, as it does for nearly every game, SkipBufferedMovetext passes
// over its bytes as the tokenizer would split them, and takes them only
// once it has found the game's end; at one of the three tokens it takes
// nothing, and the game is then read with its moves as LoadMovetext reads
// it. Otherwise the tokens are read one by one and recorded as they come,
// and at such a token the game is read from the record, then from the rest
// of the input (ReadSkippedAsMoves); so it is once the record grows past a
// bound, so that a huge game needs no more memory than reading it does.

namespace {

// A bound on what SkipMovetext records of a game before it reads the game
// with its moves instead: far more than a game of master chess holds, with
// or without comments.
constexpr std::size_t kMaxSkippedTokens = 16384;
constexpr std::size_t kMaxSkippedText = 256 * 1024;

// The tokens that the movetext reader reads as moves, whose texts it needs.
bool IsMoveToken(PgnTokenType type) {
    switch (type) {
        case tokLeftBracket:
        case tokRightParen:
        case tokLeftParen:
        case tokResult:
        case tokEndOfInput:
        case tokNag:
        case tokComment:
            return false;
        default:
            return true;
    }
}

// How SkipBufferedMovetext takes the byte that begins a token.
enum class SkipByte : unsigned char {
    kLetter,     // a symbol
    kDigit,      // a move number
    kZeroOrOne,  // a move number, a result, or castling with zeros
    kPlain,      // a token of one character that ends nothing
    kOther,      // one of "%!?$\";{()[*", each with a rule of its own
};
struct SkipBytes {
    SkipByte kind[256];
    constexpr SkipBytes() : kind() {
        for (int c = 0; c < 256; ++c) {
            if (IsSymbolStart(c))
                kind[c] = SkipByte::kLetter;
            else if (c == '0' || c == '1')
                kind[c] = SkipByte::kZeroOrOne;
            else if (c >= '2' && c <= '9')
                kind[c] = SkipByte::kDigit;
            else
                kind[c] = SkipByte::kPlain;
        }
        for (const char c : std::string_view("%!?$\";{()[*")) kind[static_cast<unsigned char>(c)] = SkipByte::kOther;
    }
};
constexpr SkipBytes kSkipBytes;

// The bytes of the plain stretches of movetext: blanks, ASCII letters and
// digits, ".", "+", "#" and "=". Tokenized, they give symbols, move numbers
// and tokens of one character only, none of which ends a game or opens
// anything: every result holds "-", "/" or "*", and every other token that
// counts begins with a byte that is none of these.
constexpr bool IsPlainMovetextByte(unsigned char c) {
    return c <= ' ' || IsSymbolStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '#' || c == '=';
}

// The number of such bytes from p on, up to end, found 16 bytes at a time.
inline std::size_t PlainMovetextRun(const char* p, const char* end) {
    const char* q = p;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    // Unsigned: x is at most `high` exactly when the smaller of x and `high` is x.
    auto atMost = [](__m128i x, char high) { return _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(high)), x); };
    for (; end - q >= 16; q += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        auto is = [&bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
        const __m128i blank = _mm_cmpeq_epi8(_mm_max_epu8(bytes, space), space);
        const __m128i letter =
            atMost(_mm_sub_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), _mm_set1_epi8('a')), 'z' - 'a');
        const __m128i digit = atMost(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), 9);
        const __m128i sign = _mm_or_si128(_mm_or_si128(is('.'), is('+')), _mm_or_si128(is('#'), is('=')));
        const unsigned plain = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(blank, letter), _mm_or_si128(digit, sign))));
        if (plain != 0xffffu) return static_cast<std::size_t>(q - p) + static_cast<std::size_t>(std::countr_one(plain));
    }
#endif
    while (q != end && IsPlainMovetextByte(static_cast<unsigned char>(*q))) ++q;
    return static_cast<std::size_t>(q - p);
}

}  // namespace

// The tokens recorded by SkipMovetext, then those of the parser, as the
// movetext reader reads them. None of the recorded ones is a move number, a
// result, a "[" or the end of the input, so NextToken and NextMovetextToken
// give the same ones; once they are used up, the parser's own tokens follow,
// its push-back included.
class CPgnParser::CSkippedTokens {
public:
    explicit CSkippedTokens(CPgnParser& parser) : m_parser(parser) {}

    PgnTokenType NextMovetextToken() {
        if (Recorded()) return m_parser.m_aSkipped[m_nCurrent].type;
        return m_parser.NextMovetextToken();
    }
    PgnTokenType NextToken(bool skipNewlines) {
        if (Recorded()) return m_parser.m_aSkipped[m_nCurrent].type;
        return m_parser.NextToken(skipNewlines);
    }
    void UngetToken() {
        if (m_bLive)
            m_parser.UngetToken();
        else
            m_bPushedBack = true;
    }
    const std::string& GetText() const {
        if (m_bLive) return m_parser.GetText();
        m_strText.assign(GetTextView());
        return m_strText;
    }
    std::string_view GetTextView() const {
        if (m_bLive) return m_parser.GetTextView();
        const SkippedToken& token = m_parser.m_aSkipped[m_nCurrent];
        return std::string_view(m_parser.m_strSkippedText).substr(token.textBegin, token.textSize);
    }
    int GetLine() const { return m_parser.GetLine(); }
    CPgnLexer& Lexer() { return m_parser; }

private:
    // Steps to the next recorded token, or past the last one to the parser's.
    bool Recorded() {
        if (m_bPushedBack) {
            m_bPushedBack = false;
            return true;
        }
        if (!m_bLive && m_nNext < m_parser.m_aSkipped.size()) {
            m_nCurrent = m_nNext++;
            return true;
        }
        m_bLive = true;
        return false;
    }

    CPgnParser& m_parser;
    std::size_t m_nNext = 0;     // the next recorded token
    std::size_t m_nCurrent = 0;  // the recorded token read last
    bool m_bPushedBack = false;  // that one is to be read again
    bool m_bLive = false;        // the recorded tokens are used up
    mutable std::string m_strText;
};

void CPgnParser::SkipMovetext(CGame& game) {
    try {
        PassOverMovetext(game);
    } catch (const std::bad_alloc&) {
        // A game read with its moves that memory cannot hold fails; the
        // reading goes on as after that failure.
        std::string message;
        OutOfMemory(game, message);
        SkipToTagLine();
    }
    // Nothing of the game is told, but for a comment, tag pair or string
    // that the end of the input cut off: it swallowed every game after it,
    // which is a loss of the run's, not the rejected game's.
    m_bResultCut = false;
}

void CPgnParser::PassOverMovetext(CGame& game) {
    // A start that the loader refuses fails the game before its movetext.
    if (game.ReadStartPosition() != CGame::StartProblem::kNone) {
        SkipToTagLine();
        return;
    }
    switch (SkipBufferedMovetext()) {
        case BufferedSkip::kSkipped:
            return;
        case BufferedSkip::kReadMoves: {
            std::string message;
            CMovetextReader<CPgnParser> reader(*this, game, message);
            if (reader.Read(game.GetStartPosition(), game.GetRoot()) == LoadOutcome::kFailed) SkipToTagLine();
            return;
        }
        case BufferedSkip::kNotBuffered:
            break;
    }
    // Token by token, recording them.
    m_aSkipped.clear();
    m_strSkippedText.clear();
    int depth = 0;  // of the open variations
    for (;;) {
        const PgnTokenType t = NextMovetextToken();
        switch (t) {
            case tokLeftBracket:
                UngetToken();
                return;
            case tokEndOfInput:
                // In a variation, how often the end is read again (by which
                // the stream records it) depends on the moves. Nothing can
                // follow, but the game is read as it would be: this happens
                // once in an input at most.
                if (depth > 0) {
                    UngetToken();
                    ReadSkippedAsMoves(game);
                }
                return;
            case tokResult:
                if (depth == 0) return;
                UngetToken();
                ReadSkippedAsMoves(game);
                return;
            case tokRightParen:
                if (depth == 0) {
                    UngetToken();
                    ReadSkippedAsMoves(game);
                    return;
                }
                --depth;
                break;
            case tokLeftParen:
                // The reader's stack of branches holds the main branch and the open
                // variations.
                if (depth + 1 > kMaxVariationDepth) {
                    UngetToken();
                    ReadSkippedAsMoves(game);
                    return;
                }
                ++depth;
                break;
            default:
                break;
        }
        RecordSkipped(t);
        if (m_aSkipped.size() >= kMaxSkippedTokens || m_strSkippedText.size() >= kMaxSkippedText) {
            ReadSkippedAsMoves(game);
            return;
        }
    }
}

void CPgnParser::RecordSkipped(PgnTokenType type) {
    SkippedToken token{type, m_strSkippedText.size(), 0};
    if (IsMoveToken(type)) {
        const std::string_view text = GetTextView();
        m_strSkippedText.append(text);
        token.textSize = text.size();
    }
    m_aSkipped.push_back(token);
}

void CPgnParser::ReadSkippedAsMoves(CGame& game) {
    CSkippedTokens tokens(*this);
    std::string message;
    CMovetextReader<CSkippedTokens> reader(tokens, game, message);
    if (reader.Read(game.GetStartPosition(), game.GetRoot()) == LoadOutcome::kFailed) SkipToTagLine();
}

// The tokens as CPgnLexer::NextToken(true) splits them, and where SkipMovetext
// ends, read straight from the buffer: every rule of the tokenizer that
// decides where a token ends, or whether it is a "(", ")", "[" or a result,
// is here (blanks and line ends, escape lines, symbols, move numbers,
// results and castling with zeros, glyphs, strings, both comments); nothing
// else is looked at. Nothing is taken from the stream unless the game's end
// is found within the buffer, where none of the three tokens that depend on
// the moves came first.
CPgnParser::BufferedSkip CPgnParser::SkipBufferedMovetext() {
    int depth = 0;  // of the open variations
    // The token that ended the tag section, pushed back: the first of the
    // movetext.
    if (m_bTokenPushedBack) {
        switch (m_nTokenType) {
            case tokLeftBracket:
                return BufferedSkip::kSkipped;  // the next game's, and it stays pushed back
            case tokResult:
            case tokEndOfInput:
                m_bTokenPushedBack = false;
                return BufferedSkip::kSkipped;
            case tokRightParen:
                return BufferedSkip::kReadMoves;
            case tokLeftParen:
                depth = 1;
                break;
            default:
                break;
        }
    }
    const std::string_view buffered = m_pStream->Buffered();
    const char* const begin = buffered.data();
    const char* const end = begin + buffered.size();
    auto isLineEnd = [](char c) { return c == '\n' || c == '\r'; };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // Whether the characters after p are `tail`: 1, 0, or -1 when the buffer
    // ends first.
    auto tailAt = [end](const char* p, std::string_view tail) {
        for (std::size_t i = 0; i < tail.size(); ++i) {
            if (p + i == end) return -1;
            if (p[i] != tail[i]) return 0;
        }
        return 1;
    };
    // Takes what was passed over, up to `to`, and ends the game as the reader
    // does: after a result, or with the "[" of the next game pushed back.
    auto finish = [&](const char* to, PgnTokenType last) {
        m_pStream->TakeBuffered(static_cast<std::size_t>(to - begin));
        StartText();
        m_nTokenType = last;
        m_bTokenPushedBack = last == tokLeftBracket;
        if (m_bTokenPushedBack) m_strToken = "[";
        return BufferedSkip::kSkipped;
    };
    // A result at `p`, of `length` characters: the end of the game on the
    // main branch; in a variation it ends what the moves decide.
    auto result = [&](const char* p, std::size_t length) {
        return depth == 0 ? finish(p + length, tokResult) : BufferedSkip::kReadMoves;
    };
    const char* p = begin;
    for (;;) {
        // A plain stretch is passed over at once, up to its last blank: the
        // tokens read on from there, where one begins.
        if (const char* const stop = p + PlainMovetextRun(p, end); stop == end) {
            return BufferedSkip::kNotBuffered;
        } else if (stop - p >= 16) {
            const char* q = stop;
            while (q != p && static_cast<unsigned char>(q[-1]) > ' ') --q;
            p = q;
        }
        while (p != end && static_cast<unsigned char>(*p) <= ' ') ++p;
        if (p == end) return BufferedSkip::kNotBuffered;
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (kSkipBytes.kind[c]) {
            case SkipByte::kLetter: {
                const std::size_t n = SymbolRunLength(std::string_view(p + 1, static_cast<std::size_t>(end - p - 1)));
                if (p + 1 + n == end) return BufferedSkip::kNotBuffered;
                p += 1 + n;
                continue;
            }
            case SkipByte::kPlain:
                ++p;  // a token of one character
                continue;
            case SkipByte::kZeroOrOne: {
                if (p + 1 == end) return BufferedSkip::kNotBuffered;
                const char next = p[1];
                int match;
                if (c == '0' && next == '-' && (match = tailAt(p + 1, "-1")) != 0)
                    return match < 0 ? BufferedSkip::kNotBuffered : result(p, 3);
                if (c == '1' && next == '-' && (match = tailAt(p + 1, "-0")) != 0)
                    return match < 0 ? BufferedSkip::kNotBuffered : result(p, 3);
                if (c == '1' && next == '/' && (match = tailAt(p + 1, "/2-1/2")) != 0)
                    return match < 0 ? BufferedSkip::kNotBuffered : result(p, 7);
                if (c == '0' && next == '-' && (match = tailAt(p + 1, "-0")) != 0) {
                    if (match < 0) return BufferedSkip::kNotBuffered;
                    // Castling with zeros, read on as a symbol.
                    p += 3;
                    p += SymbolRunLength(std::string_view(p, static_cast<std::size_t>(end - p)));
                    if (p == end) return BufferedSkip::kNotBuffered;
                    continue;
                }
                [[fallthrough]];
            }
            case SkipByte::kDigit:
                ++p;
                while (p != end && isDigit(*p)) ++p;
                if (p == end) return BufferedSkip::kNotBuffered;
                continue;
            case SkipByte::kOther:
                break;
        }
        switch (c) {
            case '%':
                if (p == begin ? m_pStream->IsAtLineStart() : isLineEnd(p[-1])) {
                    // An escape line, and its line end.
                    while (p != end && !isLineEnd(*p)) ++p;
                    if (p == end) return BufferedSkip::kNotBuffered;
                    if (*p++ == '\r') {
                        if (p == end) return BufferedSkip::kNotBuffered;
                        if (*p == '\n') ++p;
                    }
                } else {
                    ++p;
                }
                break;
            case '!':
            case '?':
                if (p + 1 == end) return BufferedSkip::kNotBuffered;
                p += p[1] == '!' || p[1] == '?' ? 2 : 1;
                break;
            case '$':
                if (++p == end) return BufferedSkip::kNotBuffered;
                while (p != end && isDigit(*p)) ++p;
                if (p == end) return BufferedSkip::kNotBuffered;
                break;
            case '"':
                // A string ends at its quote, or before a line end.
                for (++p;; ++p) {
                    if (p == end) return BufferedSkip::kNotBuffered;
                    if (*p == '"') {
                        ++p;
                        break;
                    }
                    if (isLineEnd(*p)) break;
                    if (*p == '\\' && (++p == end || isLineEnd(*p))) {
                        if (p == end) return BufferedSkip::kNotBuffered;
                        break;
                    }
                }
                break;
            case ';':
                while (++p != end && !isLineEnd(*p)) {
                }
                if (p == end) return BufferedSkip::kNotBuffered;
                ++p;  // the line end (of CR LF, the CR)
                break;
            case '{': {
                const void* close = std::memchr(p + 1, '}', static_cast<std::size_t>(end - p - 1));
                if (close == nullptr) return BufferedSkip::kNotBuffered;
                p = static_cast<const char*>(close) + 1;
                break;
            }
            case '(':
                // The reader's stack of branches holds the main branch and the open
                // variations.
                if (depth + 1 > kMaxVariationDepth) return BufferedSkip::kReadMoves;
                ++depth;
                ++p;
                break;
            case ')':
                if (depth == 0) return BufferedSkip::kReadMoves;
                --depth;
                ++p;
                break;
            case '[':
                return finish(p + 1, tokLeftBracket);
            case '*':
                return result(p, 1);
            default:
                ++p;  // a token of one character
                break;
        }
    }
}
