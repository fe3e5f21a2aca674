#include "app/export.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/keyed_lines.h"
#include "app/training_records.h"
#include "chess/en_passant.h"
#include "chess/fen_writer.h"
#include "chess/position_key.h"
#include "pgn/comment_score.h"
#include "text/decimal.h"

namespace {

// A move played from a position, with what is known of it for its SAN.
struct PlayedMove {
    Move move;
    SanFacts facts;
};

// A position and what its line is written of.
struct PositionLine {
    const CPosition& position;
    const CheckFacts& check;
    int depth;  // of the variations it lies inside; 0 on the game's main line
    // The moves played from the position, in child order (on the main line
    // the main move first); for every line but the plain FEN line.
    std::span<const PlayedMove> moves;
    // For the training records: the comments right after the move that led
    // to the position and right after the first of `moves`.
    std::string_view reached;
    std::string_view played;
};

// The EPD line: the position part of the FEN text (of `shown`, the position
// or a copy that differs in its en-passant square only), the counters and
// the moves in SAN, written at p, which has EpdRoom(count, labels) bytes for
// the line of a position with `count` moves and the game's labels after
// it; returns the end.
constexpr std::size_t EpdRoom(std::size_t count, std::string_view labels) {
    return CFenWriter::kRoomNeeded + 64 + count * (CPosition::kMaxSanLength + 1) + labels.size();
}

char* WriteEpdLine(char* p, const PositionLine& line, const CPosition& shown, CFenWriter& fen) {
    const CPosition& position = line.position;
    p = fen.WriteFenPosition(shown, p);
    auto put = [&p](std::string_view text) {
        std::memcpy(p, text.data(), text.size());
        p += text.size();
    };
    put(" fmvn ");
    p = WriteDecimal(p, position.GetFullMoveNumber());
    put("; hmvc ");
    p = WriteDecimal(p, position.GetHalfMoveClock());
    *p++ = ';';

    const std::size_t count = line.moves.size();
    std::size_t i = 0;
    if (line.depth == 0 && count > 0) {
        put(" pm ");
        p = position.WriteSan(line.moves[0].move, p, line.check, line.moves[0].facts);
        *p++ = ';';
        i = 1;
    }
    if (i < count) {
        put(" vm");
        for (; i < count; ++i) {
            *p++ = ' ';
            p = position.WriteSan(line.moves[i].move, p, line.check, line.moves[i].facts);
        }
        *p++ = ';';
    }
    return p;
}

// Where the records of positions go when their keys count (--unique,
// --sample): `Out`'s BeginLine, EndLine and WriteLine, behind a test of each
// position's key (Admit), and with --unique, with the key's digest. On the
// console (the walk), through the run's keyed lines (keyed_lines.h); into a
// buffer of lines (a game's lines written while it loads), each record's key
// noted beside it, for the run's keyed lines once the game is loaded. A
// sample asks for the key before the record is written (most records are
// not); --unique alone reads it from the record's own FEN text, once
// written, which holds it.
template <typename Out>
class CKeyedOutput {
public:
    static constexpr bool kBuffered = std::is_same_v<Out, CLineBuffer>;

    CKeyedOutput(const ExportOptions& options, CFenWriter& fen)
        : m_keys(options.keys), m_fen(fen), m_nFenAt(options.training == TrainingFormat::kPlain ? 4 : 0) {}

    // Where the records go from now on, with --unique through `lines` (the
    // run's keyed lines), and in a buffer of lines with their keys in
    // `notes`.
    void SetOut(Out& out, CKeyedLines* lines, std::vector<LineKey>* notes = nullptr) {
        m_pOut = &out;
        m_pLines = m_keys.unique ? lines : nullptr;
        m_pNotes = m_pLines != nullptr ? notes : nullptr;
    }

    // Whether the record of the position goes on to be written: the sample
    // keeps its key. Asked once, before the record is written.
    bool Admit(const CPosition& position, bool needlessEnPassant) {
        m_bNeedlessEnPassant = needlessEnPassant;
        if (!m_keys.sampleBelow) return true;
        char key[kPositionKeyRoom];
        const std::string_view text(
            key, static_cast<std::size_t>(WritePositionKey(m_fen, position, needlessEnPassant, key) - key));
        const Hash128 hash = KeyDigest(text, m_keys.seed);
        if (!m_keys.SampleKeeps(hash)) return false;
        if (m_pLines != nullptr) {
            m_digest = m_keys.seed == 0 ? hash : KeyDigest(text);
            m_pLines->Expect(m_digest);
        }
        return true;
    }

    char* BeginLine(std::size_t maxLength) {
        if constexpr (kBuffered)
            m_pBegin = m_pOut->BeginLine(maxLength);
        else
            m_pBegin = m_pLines != nullptr ? m_pLines->BeginLine(*m_pOut, maxLength) : m_pOut->BeginLine(maxLength);
        return m_pBegin;
    }
    void EndLine(char* end) {
        if (m_pLines == nullptr) return m_pOut->EndLine(end);
        if (!m_keys.sampleBelow) m_digest = DigestOfRecord(m_pBegin);
        if constexpr (kBuffered) {
            Note(static_cast<std::size_t>(end - m_pBegin));
            m_pOut->EndLine(end);
        } else {
            m_pLines->EndLine(*m_pOut, m_pBegin, end, m_digest);
        }
    }
    void WriteLine(std::string_view line) {
        if (m_pLines == nullptr) return m_pOut->WriteLine(line);
        if (!m_keys.sampleBelow) m_digest = DigestOfRecord(line.data());
        if constexpr (kBuffered) {
            Note(line.size());
            m_pOut->WriteLine(line);
        } else {
            m_pLines->WriteLine(*m_pOut, line, m_digest);
        }
    }

private:
    // The digest of the key of the record's FEN text, which the FEN writer
    // wrote last, at `begin` (its four fields end where the writer says).
    Hash128 DigestOfRecord(const char* begin) const {
        const char* text = begin + m_nFenAt;
        const std::string_view key(text, static_cast<std::size_t>(m_fen.PositionEnd() - text));
        if (!m_bNeedlessEnPassant || key.back() == '-') return KeyDigest(key);
        char copy[kPositionKeyRoom];
        std::memcpy(copy, key.data(), key.size() - 2);
        copy[key.size() - 2] = '-';
        return KeyDigest(std::string_view(copy, key.size() - 1));
    }
    // The key of a record of `length` characters, written into the buffer.
    void Note(std::size_t length) {
        if (m_pNotes == nullptr) return;
        m_pNotes->push_back({m_digest, static_cast<std::uint32_t>(length + 1)});
    }

    const KeySelection& m_keys;
    Out* m_pOut = nullptr;
    CKeyedLines* m_pLines = nullptr;           // null: the sample alone
    std::vector<LineKey>* m_pNotes = nullptr;  // in a buffer, with --unique
    CFenWriter& m_fen;
    const std::size_t m_nFenAt;  // where the FEN text begins in a record
    bool m_bNeedlessEnPassant = false;
    Hash128 m_digest;
    char* m_pBegin = nullptr;
};

// The test of a record's key where the record goes straight to the console
// or a buffer of lines: every one is written.
template <typename Out>
constexpr bool Admit(Out&, const CPosition&, bool) {
    return true;
}
template <typename Out>
inline bool Admit(CKeyedOutput<Out>& out, const CPosition& position, bool needlessEnPassant) {
    return out.Admit(position, needlessEnPassant);
}

// Writes the lines of positions, to the console or to a buffer of lines
// (`Out`: CConsole or CLineBuffer, which take lines alike): the one way of
// writing them, for the walk and for the lines written while a game loads.
class CLineWriter {
public:
    // How the positions that -w, -b and -l select are written: every one as
    // a FEN or EPD line, or as WriteSelected says.
    enum class Kind : uint8_t { kFen, kEpd, kSelected };

    explicit CLineWriter(const ExportOptions* options)
        : m_pOptions(options),
          m_kind(!options->filter.KeepsAll() || options->training != TrainingFormat::kNone || options->legalEnPassant ||
                         !options->keys.IsEmpty()
                     ? Kind::kSelected
                 : options->epdOutput ? Kind::kEpd
                                      : Kind::kFen),
          m_bKeepsAll(options->filter.KeepsAll()),
          m_records(m_fen) {}

    // The game whose lines are written from now on (kept by the caller).
    void SetGame(const ExportedGame& game) {
        m_pGame = &game;
        m_labels = game.labels;
    }

    Kind GetKind() const { return m_kind; }
    // Where the records go when the positions' keys count (--unique,
    // --sample); the writer's FEN writer is the one the keyed output reads.
    void SetKeyed(CKeyedOutput<CConsole>* keyed) { m_pKeyed = keyed; }
    void SetKeyed(CKeyedOutput<CLineBuffer>* keyed) { m_pKeyedBuffer = keyed; }
    CFenWriter& GetFenWriter() { return m_fen; }
    // Whether the position's side to move is shown (-w, -b).
    bool ShowsSide(const CPosition& position) const {
        return position.IsWhiteToMove() ? m_pOptions->showWhiteToMove : m_pOptions->showBlackToMove;
    }

    // The line of a position that -w, -b and -l select.
    template <typename Out>
    [[gnu::always_inline]] void Write(Out& out, const PositionLine& line) {
        if (m_kind == Kind::kFen)
            WriteFen(out, line.position);
        else if (m_kind == Kind::kEpd)
            WriteEpd(out, line, line.position);
        else
            WriteSelected(out, line);
    }

    // Inline where every line is written, as the one way of writing them.
    template <typename Out>
    [[gnu::always_inline]] void WriteFen(Out& out, const CPosition& shown) {
        static_assert(CFenWriter::kRoomNeeded <= CConsole::kMaxLineInPlace);
        out.EndLine(m_fen.WriteFen(shown, out.BeginLine(CFenWriter::kRoomNeeded)));
    }

private:
    template <typename Out>
    [[gnu::always_inline]] void WriteEpd(Out& out, const PositionLine& line, const CPosition& shown) {
        // The line in place when it is sure to fit (every line of
        // ordinary games), else in a buffer of its size.
        const std::size_t room = EpdRoom(line.moves.size(), m_labels);
        if (room <= CConsole::kMaxLineInPlace && room < CConsole::kLongLine) {
            out.EndLine(AppendLabels(WriteEpdLine(out.BeginLine(room), line, shown, m_fen)));
        } else {
            m_line.resize(room);
            char* end = AppendLabels(WriteEpdLine(m_line.data(), line, shown, m_fen));
            out.WriteLine(std::string_view(m_line.data(), static_cast<std::size_t>(end - m_line.data())));
        }
    }

    // The line or record of a position, when the position filter, a
    // training format or --legal-ep is asked for: kept out of the way of
    // the plain lines.
    template <typename Out>
    [[gnu::noinline]] void WriteSelected(Out& out, const PositionLine& line) {
        const CPosition& position = line.position;
        const Move played = line.moves.empty() ? Move() : line.moves[0].move;
        if (!m_bKeepsAll && !m_pOptions->filter.Keeps(position, line.check, played)) return;
        // The key leaves a needless square out, as --legal-ep does.
        m_bNeedlessEnPassant = position.epSquare != -1 && (m_pOptions->legalEnPassant || Keyed(out) != nullptr) &&
                               !HasLegalEnPassantCapture(position);
        if (m_pOptions->legalEnPassant && m_bNeedlessEnPassant)
            WriteWithoutEnPassant(out, line);
        else
            WriteKept(out, line, position);
    }

    // --legal-ep: the FEN text of a copy without the square.
    template <typename Out>
    [[gnu::noinline]] void WriteWithoutEnPassant(Out& out, const PositionLine& line) {
        CPosition shown = line.position;
        shown.epSquare = -1;
        WriteKept(out, line, shown);
    }

    template <typename Out>
    void WriteKept(Out& out, const PositionLine& line, const CPosition& shown) {
        CKeyedOutput<Out>* const keyed = Keyed(out);
        if (keyed != nullptr)
            WriteKeptTo(*keyed, line, shown);
        else
            WriteKeptTo(out, line, shown);
    }
    CKeyedOutput<CConsole>* Keyed(CConsole&) const { return m_pKeyed; }
    CKeyedOutput<CLineBuffer>* Keyed(CLineBuffer&) const { return m_pKeyedBuffer; }

    template <typename Out>
    void WriteKeptTo(Out& out, const PositionLine& line, const CPosition& shown) {
        switch (m_pOptions->training) {
            case TrainingFormat::kNone:
                if (!Admit(out, line.position, m_bNeedlessEnPassant)) return;
                if (m_pOptions->epdOutput)
                    WriteEpd(out, line, shown);
                else
                    WriteFen(out, shown);
                break;
            case TrainingFormat::kPlain:
            case TrainingFormat::kCsv:
                WriteTrainingRecord(out, line, shown);
                break;
        }
    }

    // A record of training_records.h: plain for a position with a move
    // played and a score in a game with a result, csv for every one.
    template <typename Out>
    void WriteTrainingRecord(Out& out, const PositionLine& line, const CPosition& shown) {
        const CPosition& position = line.position;
        const bool plain = m_pOptions->training == TrainingFormat::kPlain;
        const bool hasPlayed = !line.moves.empty();
        if (plain && (!hasPlayed || !m_pGame->result)) return;
        // The comment right after the move played from the position, then
        // the one right after the move that led to it.
        const std::optional<int> score = line.played.empty() && line.reached.empty()
                                             ? std::nullopt
                                             : PositionScore(line.played, line.reached, position.IsWhiteToMove());
        if (plain && !score) return;
        if (!Admit(out, position, m_bNeedlessEnPassant)) return;
        const CRecordWriter::Position record{
            shown,
            position,
            line.check,
            hasPlayed ? line.moves[0].move : Move(),
            score,
            m_pGame->result ? std::optional<int>(ResultForSideToMove(*m_pGame->result, position.IsWhiteToMove()))
                            : std::nullopt,
            hasPlayed ? line.moves[0].facts.givesCheck : CheckFacts::kUnknown};

        static_assert(CRecordWriter::kRoom <= CConsole::kMaxLineInPlace);
        if (plain) {
            out.EndLine(m_records.WritePlain(out.BeginLine(CRecordWriter::kRoom), record));
            return;
        }
        const std::size_t room = CRecordWriter::kRoom + m_pGame->csvLabels.size();
        if (room <= CConsole::kMaxLineInPlace && room < CConsole::kLongLine) {
            out.EndLine(m_records.WriteCsv(out.BeginLine(room), record, m_pGame->csvLabels));
        } else {
            m_line.resize(room);
            char* end = m_records.WriteCsv(m_line.data(), record, m_pGame->csvLabels);
            out.WriteLine(std::string_view(m_line.data(), static_cast<std::size_t>(end - m_line.data())));
        }
    }

    // The game's labels (-g) at the end of an EPD line written up to p.
    char* AppendLabels(char* p) const {
        if (m_labels.empty()) return p;
        std::memcpy(p, m_labels.data(), m_labels.size());
        return p + m_labels.size();
    }

    const ExportOptions* m_pOptions;
    const Kind m_kind;
    const bool m_bKeepsAll;  // the position filter keeps every position
    const ExportedGame* m_pGame = nullptr;
    std::string_view m_labels;
    std::string m_line;
    CFenWriter m_fen;
    CRecordWriter m_records;
    // Where the records go when the keys count; null: they do not.
    CKeyedOutput<CConsole>* m_pKeyed = nullptr;
    CKeyedOutput<CLineBuffer>* m_pKeyedBuffer = nullptr;
    // The position being written names an en-passant square on which no
    // capture is legal (known with --legal-ep and where keys count).
    bool m_bNeedlessEnPassant = false;
};

// A node whose line has been written, with the position at it and where its
// variations stand. The frame of a line is reused along the line's main
// continuation, so the stack holds one frame per open variation, however long
// the lines and however many variations branch off at one point.
struct LineFrame {
    int depth;
    CGameNode* node;
    CPosition position;
    CGameNode::CChildPosition nextVariation;  // null when none is left to walk
    // What is known about check in the position: the tree holds legal moves
    // only, so after each of them the side that moved is out of check.
    CheckFacts check;
};

class CExportWalk {
public:
    CExportWalk(const ExportOptions* options, CConsole& console, const ExportedGame& game)
        : m_pOptions(options),
          m_console(console),
          m_writer(options),
          m_bTraining(options->training != TrainingFormat::kNone),
          m_keyed(*options, m_writer.GetFenWriter()) {
        m_keyed.SetOut(console, game.keyedLines);
        m_writer.SetGame(game);
        if (!options->keys.IsEmpty()) m_writer.SetKeyed(&m_keyed);
    }

    void Run(int depth, const CPosition& position, CGameNode* node) {
        m_frames.push_back(LineFrame{depth, node, position, nullptr, position.GetCheckFacts()});
        Enter(m_frames.back());
        while (!m_frames.empty() && m_console.IsOk()) {
            LineFrame& frame = m_frames.back();
            if (frame.nextVariation != nullptr) {
                CGameNode* variation = frame.node->GetNextChild(frame.nextVariation)->GetMoveNode();
                // An empty variation holds no position: there is nothing to walk.
                if (variation == nullptr) continue;
                LineFrame inner{frame.depth + 1, variation, frame.position, nullptr,
                                frame.check.AfterMove(variation->GetMove())};
                inner.position.MakeMove(variation->GetMove());
                m_frames.push_back(inner);
                Enter(m_frames.back());
                continue;
            }
            // Deliberate: a leading variation's container (the root's first child) is walked through its null move.
            CGameNode* main = frame.node->GetFirstChild();
            if (main == nullptr) {
                m_frames.pop_back();
                continue;
            }
            frame.node = main;
            frame.position.MakeMove(main->GetMove());
            frame.check = frame.check.AfterMove(main->GetMove());
            Enter(frame);
        }
    }

private:
    // The line of every position but the plain FEN line: the moves played
    // from the node (a container standing for its first move), and for the
    // training records the comments and whether the first move gives check,
    // as the reader found them.
    void WriteLine(const LineFrame& frame) {
        m_moves.clear();
        const CGameNode* played = nullptr;
        for (auto cursor = frame.node->GetFirstChildPosition(); cursor;) {
            const CGameNode* child = frame.node->GetNextChild(cursor)->GetMoveNode();
            if (child == nullptr || child->GetMove().IsNull()) continue;
            if (played == nullptr) played = child;
            m_moves.push_back(PlayedMove{child->GetMove(), SanFacts()});
        }
        std::string_view reached;
        std::string_view playedComment;
        if (m_bTraining) {
            if (!frame.node->GetMove().IsNull()) reached = frame.node->GetCommentView();
            if (played != nullptr) {
                playedComment = played->GetCommentView();
                m_moves[0].facts.givesCheck = played->GetGivesCheck();
            }
        }
        m_writer.Write(m_console,
                       PositionLine{frame.position, frame.check, frame.depth, m_moves, reached, playedComment});
    }

    // Writes the frame's line when it is selected, and points it at the
    // variations that branch off at its node.
    void Enter(LineFrame& frame) {
        const CPosition& position = frame.position;
        if (m_writer.ShowsSide(position) && (frame.node->HasChildren() || m_pOptions->includeLeaves)) {
            if (m_writer.GetKind() == CLineWriter::Kind::kFen)
                m_writer.WriteFen(m_console, position);
            else
                WriteLine(frame);
        }
        frame.nextVariation = nullptr;
        if (m_pOptions->includeVariations) {
            auto cursor = frame.node->GetFirstChildPosition();
            if (cursor != nullptr) {
                frame.node->GetNextChild(cursor);  // the main continuation comes last
                frame.nextVariation = cursor;
            }
        }
    }

    const ExportOptions* m_pOptions;
    CConsole& m_console;
    CLineWriter m_writer;
    const bool m_bTraining;
    CKeyedOutput<CConsole> m_keyed;
    std::vector<LineFrame> m_frames;
    std::vector<PlayedMove> m_moves;
};

}  // namespace

void ExportPositions(int depth, const CPosition& position, CGameNode* node, const ExportOptions* options,
                     CConsole& console, const ExportedGame& game) {
    CExportWalk walk(options, console, game);
    walk.Run(depth, position, node);
    if (game.keyedLines != nullptr && options->keys.unique) game.keyedLines->Finish(console);
}

// The lines of the main branch as the loader tells its positions. A line
// whose move gives check says whether the move mates, which is known only
// once the next move is read (a legal reply) or the branch has ended: with
// SAN in the lines (EPD, csv) such a line waits for the next call, with a
// copy of its position.
class CLoadTimeLines::CWriting {
public:
    explicit CWriting(const ExportOptions* options)
        : m_pOptions(options),
          m_writer(options),
          m_bSan(options->training == TrainingFormat::kCsv ||
                 (options->training == TrainingFormat::kNone && options->epdOutput)),
          m_bComments(options->training != TrainingFormat::kNone),
          m_keyed(*options, m_writer.GetFenWriter()) {
        if (!options->keys.IsEmpty()) m_writer.SetKeyed(&m_keyed);
    }

    // The training records are written from the tree: a plain record is
    // several lines written as one. The labels of -g need the result before
    // the movetext is read.
    bool CanWrite(const CGame& game) const {
        if (m_pOptions->training != TrainingFormat::kNone) return false;
        return !m_pOptions->gameLabels || !game.GetGivenTag("Result").empty();
    }

    void BeginGame(CGame& game, const ExportedGame& exported) {
        m_pLines = &game.GetLines();
        m_pExported = &exported;
        m_writer.SetGame(exported);
        m_notes.clear();
        m_keyed.SetOut(*m_pLines, exported.keyedLines, &m_notes);
        m_bDeferred = false;
        m_bTree = false;
    }

    void WriteOut(CConsole& console) {
        // With --unique the run's keyed lines say which records are written.
        if (m_pOptions->keys.unique && m_pExported->keyedLines != nullptr)
            m_pExported->keyedLines->WriteBuffered(console, *m_pLines, m_notes);
        else
            m_pLines->WriteTo(console);
        if (m_bTree) ExportPositions(0, m_treeStart, m_pTreeNode, m_pOptions, console, *m_pExported);
    }

    [[gnu::always_inline]] bool Played(const CPosition& position, const CheckFacts& check, Move move,
                                       const SanFacts& facts, std::string_view reached, std::string_view played) {
        // The move that led here has a reply: this one.
        if (m_bDeferred) WriteDeferred(CheckFacts::kNo);
        if (m_writer.ShowsSide(position)) {
            if (m_writer.GetKind() == CLineWriter::Kind::kFen) {
                m_writer.WriteFen(*m_pLines, position);
            } else {
                const PlayedMove playedMove{move, facts};
                if (m_bSan && facts.givesCheck == CheckFacts::kYes)
                    Defer(position, check, playedMove, reached, played);
                else
                    m_writer.Write(*m_pLines, PositionLine{position, check, 0, {&playedMove, 1}, reached, played});
            }
        }
        return m_pLines->Size() < kMaxHeld;
    }

    void Ended(const CPosition& position, const CheckFacts& check, std::string_view reached) {
        if (m_bDeferred) WriteDeferred(CheckFacts::kUnknown);
        if (m_pOptions->includeLeaves && m_writer.ShowsSide(position))
            m_writer.Write(*m_pLines, PositionLine{position, check, 0, {}, reached, {}});
    }

    void TreeFollows(const CPosition& position, CGameNode* node) {
        if (m_bDeferred) WriteDeferred(CheckFacts::kNo);
        m_treeStart = position;
        m_pTreeNode = node;
        m_bTree = true;
    }

    bool WantsComments() const { return m_bComments; }
    bool WritesSan() const { return m_bSan; }

private:
    [[gnu::noinline]] void Defer(const CPosition& position, const CheckFacts& check, const PlayedMove& move,
                                 std::string_view reached, std::string_view played) {
        m_deferred = position;
        m_deferredCheck = check;
        m_deferredMove = move;
        if (m_bComments) {
            m_strDeferredReached.assign(reached);
            m_strDeferredPlayed.assign(played);
        }
        m_bDeferred = true;
    }

    // The line that waited, now that it is known whether its move mates.
    [[gnu::noinline]] void WriteDeferred(CheckFacts::Known mates) {
        m_bDeferred = false;
        m_deferredMove.facts.mates = mates;
        m_writer.Write(
            *m_pLines,
            PositionLine{
                m_deferred, m_deferredCheck, 0, {&m_deferredMove, 1}, m_strDeferredReached, m_strDeferredPlayed});
    }

    const ExportOptions* m_pOptions;
    CLineWriter m_writer;
    const bool m_bSan;       // the lines hold the SAN of the move played
    const bool m_bComments;  // and the training records read the comments
    CLineBuffer* m_pLines = nullptr;
    const ExportedGame* m_pExported = nullptr;
    // The line that waits.
    bool m_bDeferred = false;
    CPosition m_deferred;
    CheckFacts m_deferredCheck;
    PlayedMove m_deferredMove;
    std::string m_strDeferredReached;
    std::string m_strDeferredPlayed;
    // Where the records go when their keys count, and with --unique their
    // keys, one for each record in the buffer.
    CKeyedOutput<CLineBuffer> m_keyed;
    std::vector<LineKey> m_notes;
    // The tree that follows the lines, where the position begins.
    bool m_bTree = false;
    CPosition m_treeStart;
    CGameNode* m_pTreeNode = nullptr;
};

CLoadTimeLines::CLoadTimeLines(const ExportOptions* options) : m_pWriting(std::make_unique<CWriting>(options)) {}
CLoadTimeLines::~CLoadTimeLines() = default;

bool CLoadTimeLines::CanWrite(const CGame& game) const { return m_pWriting->CanWrite(game); }
void CLoadTimeLines::BeginGame(CGame& game, const ExportedGame& exported) { m_pWriting->BeginGame(game, exported); }
void CLoadTimeLines::WriteOut(CConsole& console) { m_pWriting->WriteOut(console); }

bool CLoadTimeLines::Played(const CPosition& position, const CheckFacts& check, Move move, const SanFacts& facts,
                            std::string_view reached, std::string_view played) {
    return m_pWriting->Played(position, check, move, facts, reached, played);
}
void CLoadTimeLines::Ended(const CPosition& position, const CheckFacts& check, std::string_view reached) {
    m_pWriting->Ended(position, check, reached);
}
void CLoadTimeLines::TreeFollows(const CPosition& position, CGameNode* node) {
    m_pWriting->TreeFollows(position, node);
}
bool CLoadTimeLines::WantsComments() const { return m_pWriting->WantsComments(); }
bool CLoadTimeLines::WritesSan() const { return m_pWriting->WritesSan(); }
