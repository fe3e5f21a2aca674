#include "app/export.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "app/keyed_lines.h"
#include "app/training_records.h"
#include "chess/en_passant.h"
#include "chess/fen_writer.h"
#include "chess/position_key.h"
#include "pgn/comment_score.h"
#include "text/decimal.h"

namespace {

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

// The EPD line: the position part of the FEN text (of `shown`, the frame's
// position or a copy that differs in its en-passant square only), the
// counters and the moves from the node in SAN, written at p, which has
// EpdRoom(count, labels) bytes for the line of a node with `count` child
// moves (in `moves`) and the game's labels after it; returns the end.
constexpr std::size_t EpdRoom(int count, std::string_view labels) {
    return CFenWriter::kRoomNeeded + 64 + static_cast<std::size_t>(count) * (CPosition::kMaxSanLength + 1) +
           labels.size();
}

char* WriteEpdLine(char* p, const LineFrame& frame, const CPosition& shown, const CMoveFrame& moves, CFenWriter& fen) {
    const CPosition& position = frame.position;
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

    const int count = moves.GetCount();
    int i = 0;
    if (frame.depth == 0 && count > 0) {
        put(" pm ");
        p = position.WriteSan(moves.GetAt(0), p, frame.check);
        *p++ = ';';
        i = 1;
    }
    if (i < count) {
        put(" vm");
        for (; i < count; ++i) {
            *p++ = ' ';
            p = position.WriteSan(moves.GetAt(i), p, frame.check);
        }
        *p++ = ';';
    }
    return p;
}

// The node of the move played from a node's position: its first child, or
// for a container, that container's first move (the move that an EPD line
// names first); null when no move is played from there.
const CGameNode* PlayedNode(const CGameNode* node) {
    for (auto cursor = node->GetFirstChildPosition(); cursor;) {
        const CGameNode* child = node->GetNextChild(cursor)->GetMoveNode();
        if (child != nullptr && !child->GetMove().IsNull()) return child;
    }
    return nullptr;
}

// Where the records of positions go when their keys count (--unique,
// --sample): the console's BeginLine, EndLine and WriteLine, behind a test
// of each position's key (Admit), and with --unique, through the run's
// keyed lines (keyed_lines.h). A sample asks for the key before the record
// is written (most records are not); --unique alone reads it from the
// record's own FEN text, once written, which holds it.
class CKeyedOutput {
public:
    CKeyedOutput(CConsole& console, const ExportOptions& options, CKeyedLines* lines, CFenWriter& fen)
        : m_console(console),
          m_keys(options.keys),
          m_pLines(options.keys.unique ? lines : nullptr),
          m_fen(fen),
          m_nFenAt(options.training == TrainingFormat::kPlain ? 4 : 0) {}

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
        m_pBegin = m_pLines != nullptr ? m_pLines->BeginLine(m_console, maxLength) : m_console.BeginLine(maxLength);
        return m_pBegin;
    }
    void EndLine(char* end) {
        if (m_pLines == nullptr) return m_console.EndLine(end);
        if (!m_keys.sampleBelow) m_digest = DigestOfRecord(m_pBegin);
        m_pLines->EndLine(m_console, m_pBegin, end, m_digest);
    }
    void WriteLine(std::string_view line) {
        if (m_pLines == nullptr) return m_console.WriteLine(line);
        if (!m_keys.sampleBelow) m_digest = DigestOfRecord(line.data());
        m_pLines->WriteLine(m_console, line, m_digest);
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

    CConsole& m_console;
    const KeySelection& m_keys;
    CKeyedLines* const m_pLines;  // null: the sample alone
    CFenWriter& m_fen;
    const std::size_t m_nFenAt;  // where the FEN text begins in a record
    bool m_bNeedlessEnPassant = false;
    Hash128 m_digest;
    char* m_pBegin = nullptr;
};

// The test of a record's key where the record goes straight to the console:
// every one is written.
constexpr bool Admit(CConsole&, const CPosition&, bool) { return true; }
inline bool Admit(CKeyedOutput& out, const CPosition& position, bool needlessEnPassant) {
    return out.Admit(position, needlessEnPassant);
}

class CExportWalk {
public:
    CExportWalk(const ExportOptions* options, CConsole& console, const ExportedGame& game)
        : m_pOptions(options),
          m_console(console),
          m_game(game),
          m_labels(game.labels),
          m_kind(!options->filter.KeepsAll() || options->training != TrainingFormat::kNone || options->legalEnPassant ||
                         !options->keys.IsEmpty()
                     ? LineKind::kSelected
                 : options->epdOutput ? LineKind::kEpd
                                      : LineKind::kFen),
          m_bKeepsAll(options->filter.KeepsAll()),
          m_list(256, 2),
          m_moves(m_list, 0),
          m_records(m_fen),
          m_keyed(console, *options, game.keyedLines, m_fen),
          m_bKeyed(!options->keys.IsEmpty()) {}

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
    // Inline where every line is written, as the one way of writing them;
    // `out` is the console, or the keyed output in front of it.
    template <typename Out>
    [[gnu::always_inline]] void WriteFen(Out& out, const CPosition& shown) {
        static_assert(CFenWriter::kRoomNeeded <= CConsole::kMaxLineInPlace);
        char* begin = out.BeginLine(CFenWriter::kRoomNeeded);
        out.EndLine(m_fen.WriteFen(shown, begin));
    }

    template <typename Out>
    [[gnu::always_inline]] void WriteEpd(Out& out, const LineFrame& frame, const CPosition& shown) {
        m_moves.Clear();
        frame.node->CollectChildMoves(m_moves);
        // The line in place when it is sure to fit (every line of
        // ordinary games), else in a buffer of its size.
        const std::size_t room = EpdRoom(m_moves.GetCount(), m_labels);
        if (room <= CConsole::kMaxLineInPlace && room < CConsole::kLongLine) {
            char* begin = out.BeginLine(room);
            out.EndLine(AppendLabels(WriteEpdLine(begin, frame, shown, m_moves, m_fen)));
        } else {
            m_line.resize(room);
            char* end = AppendLabels(WriteEpdLine(m_line.data(), frame, shown, m_moves, m_fen));
            out.WriteLine(std::string_view(m_line.data(), static_cast<std::size_t>(end - m_line.data())));
        }
    }

    // The line or record of a position that -w, -b and -l select, when the
    // position filter, a training format or --legal-ep is asked for: kept
    // out of the way of the plain lines.
    [[gnu::noinline]] void WriteSelected(const LineFrame& frame) {
        const CPosition& position = frame.position;
        const CGameNode* playedNode = PlayedNode(frame.node);
        if (!m_bKeepsAll &&
            !m_pOptions->filter.Keeps(position, frame.check, playedNode != nullptr ? playedNode->GetMove() : Move()))
            return;
        // The key leaves a needless square out, as --legal-ep does.
        m_bNeedlessEnPassant =
            position.epSquare != -1 && (m_pOptions->legalEnPassant || m_bKeyed) && !HasLegalEnPassantCapture(position);
        if (m_pOptions->legalEnPassant && m_bNeedlessEnPassant)
            WriteWithoutEnPassant(frame, playedNode);
        else
            WriteKept(frame, position, playedNode);
    }

    // --legal-ep: the FEN text of a copy without the square.
    [[gnu::noinline]] void WriteWithoutEnPassant(const LineFrame& frame, const CGameNode* playedNode) {
        CPosition shown = frame.position;
        shown.epSquare = -1;
        WriteKept(frame, shown, playedNode);
    }

    void WriteKept(const LineFrame& frame, const CPosition& shown, const CGameNode* playedNode) {
        if (m_bKeyed)
            WriteKeptTo(m_keyed, frame, shown, playedNode);
        else
            WriteKeptTo(m_console, frame, shown, playedNode);
    }

    template <typename Out>
    void WriteKeptTo(Out& out, const LineFrame& frame, const CPosition& shown, const CGameNode* playedNode) {
        switch (m_pOptions->training) {
            case TrainingFormat::kNone:
                if (!Admit(out, frame.position, m_bNeedlessEnPassant)) return;
                if (m_pOptions->epdOutput)
                    WriteEpd(out, frame, shown);
                else
                    WriteFen(out, shown);
                break;
            case TrainingFormat::kPlain:
            case TrainingFormat::kCsv:
                WriteTrainingRecord(out, frame, shown, playedNode);
                break;
        }
    }

    // A record of training_records.h: plain for a position with a move
    // played and a score in a game with a result, csv for every one.
    template <typename Out>
    void WriteTrainingRecord(Out& out, const LineFrame& frame, const CPosition& shown, const CGameNode* playedNode) {
        const CPosition& position = frame.position;
        const bool plain = m_pOptions->training == TrainingFormat::kPlain;
        if (plain && (playedNode == nullptr || !m_game.result)) return;
        // The comment right after the move played from the position, then
        // the one right after the move that led to it.
        const std::string_view reached =
            frame.node->GetMove().IsNull() ? std::string_view() : frame.node->GetCommentView();
        const std::string_view played = playedNode != nullptr ? playedNode->GetCommentView() : std::string_view();
        const std::optional<int> score =
            played.empty() && reached.empty() ? std::nullopt : PositionScore(played, reached, position.IsWhiteToMove());
        if (plain && !score) return;
        if (!Admit(out, position, m_bNeedlessEnPassant)) return;
        const CRecordWriter::Position record{
            shown,
            position,
            frame.check,
            playedNode != nullptr ? playedNode->GetMove() : Move(),
            score,
            m_game.result ? std::optional<int>(ResultForSideToMove(*m_game.result, position.IsWhiteToMove()))
                          : std::nullopt,
            playedNode != nullptr ? playedNode->GetGivesCheck() : CheckFacts::kUnknown};

        static_assert(CRecordWriter::kRoom <= CConsole::kMaxLineInPlace);
        if (plain) {
            char* begin = out.BeginLine(CRecordWriter::kRoom);
            out.EndLine(m_records.WritePlain(begin, record));
            return;
        }
        const std::size_t room = CRecordWriter::kRoom + m_game.csvLabels.size();
        if (room <= CConsole::kMaxLineInPlace && room < CConsole::kLongLine) {
            char* begin = out.BeginLine(room);
            out.EndLine(m_records.WriteCsv(begin, record, m_game.csvLabels));
        } else {
            m_line.resize(room);
            char* end = m_records.WriteCsv(m_line.data(), record, m_game.csvLabels);
            out.WriteLine(std::string_view(m_line.data(), static_cast<std::size_t>(end - m_line.data())));
        }
    }

    // The game's labels (-g) at the end of an EPD line written up to p.
    char* AppendLabels(char* p) const {
        if (m_labels.empty()) return p;
        std::memcpy(p, m_labels.data(), m_labels.size());
        return p + m_labels.size();
    }

    // Writes the frame's line when it is selected, and points it at the
    // variations that branch off at its node.
    void Enter(LineFrame& frame) {
        const CPosition& position = frame.position;
        const bool sideShown = position.IsWhiteToMove() ? m_pOptions->showWhiteToMove : m_pOptions->showBlackToMove;
        if (sideShown && (frame.node->HasChildren() || m_pOptions->includeLeaves)) {
            if (m_kind == LineKind::kFen)
                WriteFen(m_console, position);
            else if (m_kind == LineKind::kEpd)
                WriteEpd(m_console, frame, position);
            else
                WriteSelected(frame);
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
    const ExportedGame& m_game;
    const std::string_view m_labels;
    // How the positions that -w, -b and -l select are written: every one as
    // a FEN or EPD line, or as WriteSelected says.
    enum class LineKind : uint8_t { kFen, kEpd, kSelected };
    const LineKind m_kind;
    const bool m_bKeepsAll;  // the position filter keeps every position
    std::vector<LineFrame> m_frames;
    CMoveList m_list;
    CMoveFrame m_moves;
    std::string m_line;
    CFenWriter m_fen;
    CRecordWriter m_records;
    CKeyedOutput m_keyed;
    const bool m_bKeyed;  // the keys of the positions count
    // The position being written names an en-passant square on which no
    // capture is legal (known with --legal-ep and where keys count).
    bool m_bNeedlessEnPassant = false;
};

}  // namespace

void ExportPositions(int depth, const CPosition& position, CGameNode* node, const ExportOptions* options,
                     CConsole& console, const ExportedGame& game) {
    CExportWalk walk(options, console, game);
    walk.Run(depth, position, node);
    if (game.keyedLines != nullptr && options->keys.unique) game.keyedLines->Finish(console);
}
