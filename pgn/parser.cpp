#include "pgn/parser.h"

#include <cstdio>
#include <limits>
#include <new>
#include <string_view>
#include <vector>

#include "pgn/symbol_scan.h"
#include "text/decimal.h"

namespace {

bool IsTagSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

void Trim(std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && IsTagSpace(text[end - 1])) --end;
    std::size_t begin = 0;
    while (begin < end && IsTagSpace(text[begin])) ++begin;
    text.erase(end);
    text.erase(0, begin);
}

// The decimal value of a glyph's digits, saturated at the largest int.
int GlyphNumber(const std::string& digits) {
    const char* p = digits.data();
    return ReadDecimal(p, p + digits.size(), std::numeric_limits<int>::max());
}

std::string LineMessage(const char* format, int line) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, line);
    return buffer;
}

// A game keeps every warning, one line each, in the order of the input.
void AppendInvalidMoveWarning(std::string& message, int line, const CPosition& position, std::string_view text,
                              bool mainLine) {
    char head[96];
    std::snprintf(head, sizeof head, "Warning: Line %d: Invalid move: %d.%s \"", line, position.GetFullMoveNumber(),
                  position.IsWhiteToMove() ? "" : "..");
    if (!message.empty()) message += '\n';
    message += head;
    message += text;
    message += mainLine ? "\" -- game truncated" : "\" -- variation truncated";
}

// A position and what is known about check in it.
struct KnownPosition {
    CPosition position;
    CheckFacts check;
};

// One open line of movetext: the main line or a variation.
//
// The last move read is made on the position only when the line reads its
// next move: until then the position is the one before that move, where a
// variation opened after it begins, and the last move of a line is never
// made at all. So each move is made once, and no position is copied but for
// a variation.
struct LineState {
    LineState(const KnownPosition& start, CGameNode* at) : current(start), node(at) {}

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

    // Before the last move of this line. Before the first move it is the
    // standard start position whatever the line's start: a variation opened
    // there is read from the standard start position, even under a FEN tag
    // (deliberate, and kept), by the game's rules (standard or Chess960). A
    // line that has read a move always holds it as pending here: it is made
    // only as the next move is read, and a move that is refused closes the
    // line.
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

}  // namespace

LoadOutcome CPgnParser::LoadGame(CGame& game, std::string& message) {
    m_bResultCut = false;
    try {
        const LoadOutcome outcome = ReadGame(game, message);
        // A main line read to the end of the input, with no result.
        m_bResultCut =
            outcome != LoadOutcome::kFailed && m_nTokenType == tokEndOfInput && game.GetMovetextResult().empty();
        return outcome;
    } catch (const std::bad_alloc&) {
        // What the game holds goes first, so that there is memory to go on
        // with; the reading goes on from where it stopped.
        game.ReleaseStorage();
        std::string().swap(m_strToken);
        std::string().swap(m_strTagName);
        std::string().swap(m_strTagValue);
        m_bShortText = false;
        message = LineMessage("Error: Line %d: Game too large for the memory available", GetLine());
        return LoadOutcome::kFailed;
    }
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

LoadOutcome CPgnParser::ReadGame(CGame& game, std::string& message) {
    message.clear();
    PgnTokenType t = NextToken(true);
    if (t == tokEndOfInput) {
        message = LineMessage("Error: Line %d: Unexpected End-of-file", GetLine());
        return LoadOutcome::kFailed;
    }
    int tagPairs = 0;
    while (t == tokLeftBracket) {
        ReadTagPair(game);
        ++tagPairs;
        t = NextToken(true);
    }
    UngetToken();
    if (tagPairs == 0) {
        message = LineMessage("Error: Line %d: No PGN Headers found", GetLine());
        return LoadOutcome::kFailed;
    }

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
    return ParseLine(game.GetStartPosition(), game, message);
}

bool CPgnParser::ReadPlainTagPair(CGame& game) {
    const std::string_view buffered = m_pStream->Buffered();
    const char* p = buffered.data();
    const char* const end = p + buffered.size();
    auto skipBlanks = [&p, end] {
        while (p != end && IsBlank(*p)) ++p;
    };
    skipBlanks();
    if (p == end || !IsSymbolStart(static_cast<unsigned char>(*p))) return false;
    const char* const name = p;
    p += SymbolRunLength(std::string_view(p, static_cast<std::size_t>(end - p)));
    const char* const nameEnd = p;
    skipBlanks();
    if (p == end || *p != '"') return false;
    const char* const value = ++p;
    while (p != end && IsPlainStringCharacter(static_cast<unsigned char>(*p))) ++p;
    if (p == end || *p != '"') return false;
    const char* const valueEnd = p++;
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
    m_strTagName.assign(name, nameEnd);
    m_strTagValue.assign(value, valueEnd);
    Trim(m_strTagValue);
    m_pStream->TakeBuffered(static_cast<std::size_t>(p - buffered.data()));
    game.SetTag(m_strTagName, m_strTagValue);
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
    Trim(value);
    Trim(name);
    if (name.empty()) name = "InvalidTag";
    game.SetTag(name, value);
}

void CPgnParser::SkipRestOfGame(CGame& game) {
    const CTextDropped dropped(*this);
    for (;;) {
        const PgnTokenType t = NextToken(true);
        if (t == tokResult) game.SetMovetextResult(GetText());
        if (t == tokEndOfInput || t == tokResult) return;
        if (t == tokLeftBracket) {
            UngetToken();
            return;
        }
    }
}

// Nested variations inside the skipped part are counted, so that only the
// ")" of this variation ends it; that ")" is left for the level below. A
// result at this variation's own level ends it and is consumed. A "[" or the
// end of the input ends the skipping too, and the level below then reports
// the variation as not closed.
void CPgnParser::SkipRestOfVariation() {
    const CTextDropped dropped(*this);
    long nested = 0;
    for (;;) {
        switch (NextToken(true)) {
            case tokLeftParen:
                ++nested;
                break;
            case tokRightParen:
                if (nested == 0) {
                    UngetToken();
                    return;
                }
                --nested;
                break;
            case tokResult:
                if (nested == 0) return;
                break;
            case tokLeftBracket:
                UngetToken();
                return;
            case tokEndOfInput:
                return;
            default:
                break;
        }
    }
}

// The movetext of one line, its variations included. Variations are read
// with an explicit stack of open lines rather than by recursion, so the input
// cannot exhaust the call stack. Ending a level does what returning from a
// nested read would: the level below then expects ")".
class CPgnParser::CMovetextReader {
public:
    // What is left after a token: more to read, the outermost line read to its
    // end, or a failure that the message describes.
    enum class Step { kReadOn, kDone, kFailed };

    CMovetextReader(CPgnParser& parser, CGame& game, std::string& message)
        : m_parser(parser), m_game(game), m_message(message) {}

    LoadOutcome Read(const CPosition& start, CGameNode* node) {
        // The root outlives the games read into its record: a comment of an
        // earlier game's is no comment of this one.
        node->ClearComment();
        m_lines.emplace_back(KnownPosition{start, start.GetCheckFacts()}, node);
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
        const PgnTokenType t = m_parser.NextMovetextToken();
        switch (t) {
            case tokLeftBracket:
            case tokRightParen:
                m_parser.UngetToken();
                return CloseLine();
            case tokResult:
                if (m_lines.size() == 1) m_game.SetMovetextResult(m_parser.GetText());
                return CloseLine();
            case tokEndOfInput:
                return CloseLine();
            case tokNag:
                m_lines.back().node->SetNag(GlyphNumber(m_parser.GetText()));
                return Step::kReadOn;
            case tokComment:
                // The first comment after a move is the one engines write
                // their score in; later ones at the same node are dropped.
                m_lines.back().node->AddComment(m_parser.GetTextView());
                return Step::kReadOn;
            case tokLeftParen:
                return OpenVariation();
            default:
                return PlayMove(m_parser.GetTextView());
        }
    }

    // Closes the innermost line; the outermost one ends the movetext.
    Step CloseLine() {
        if (m_lines.size() == 1) return Step::kDone;
        m_lines.pop_back();
        if (m_parser.NextToken(true) != tokRightParen) {
            m_parser.UngetToken();
            m_message = LineMessage("Error: Line %d: Missing ')' after variation", m_parser.GetLine());
            return Step::kFailed;
        }
        return Step::kReadOn;
    }

    // A variation is an alternative to the last move of the line it opens in,
    // read from the position before that move.
    Step OpenVariation() {
        if (static_cast<int>(m_lines.size()) > kMaxVariationDepth) {
            m_message = LineMessage("Error: Line %d: Variations nested too deeply", m_parser.GetLine());
            return Step::kFailed;
        }
        LineState& line = m_lines.back();
        CGameNode* container = CGameNode::Create(*m_game.GetNodePool(), Move(0));
        line.node->GetVariationAnchor()->AddChild(container);
        const KnownPosition from = line.Previous();  // a copy: the stack may move
        m_lines.emplace_back(from, container);
        return Step::kReadOn;
    }

    [[gnu::always_inline]] Step PlayMove(std::string_view text) {
        LineState& line = m_lines.back();
        const KnownPosition& current = line.Current();
        Move move;
        if (!current.position.ReadSan(text, move, current.check)) {
            // A refused move cuts the line it stands in: on the main line the
            // rest of the game, in a variation the rest of that variation,
            // after which the game goes on.
            const bool mainLine = m_lines.size() == 1;
            AppendInvalidMoveWarning(m_message, m_parser.GetLine(), current.position, text, mainLine);
            m_bCutShort = true;
            if (mainLine) {
                m_game.SetCutShort();
                m_parser.SkipRestOfGame(m_game);
            } else {
                m_parser.SkipRestOfVariation();
            }
            return CloseLine();
        }
        CGameNode* child = line.node->FindChild(move);
        if (child == nullptr) {
            child = CGameNode::Create(*m_game.GetNodePool(), move);
            line.node->AddChild(child);
        }
        line.Advance(move, child);
        return Step::kReadOn;
    }

    CPgnParser& m_parser;
    CGame& m_game;
    std::string& m_message;
    std::vector<LineState> m_lines;
    bool m_bCutShort = false;  // a warning was given
};

LoadOutcome CPgnParser::ParseLine(const CPosition& start, CGame& game, std::string& message) {
    CMovetextReader reader(*this, game, message);
    return reader.Read(start, game.GetRoot());
}
