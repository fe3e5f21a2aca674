#include "app/export.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "app/training_records.h"
#include "chess/en_passant.h"
#include "chess/fen_writer.h"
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

class CExportWalk {
public:
    CExportWalk(const ExportOptions* options, CConsole& console, const ExportedGame& game)
        : m_pOptions(options),
          m_console(console),
          m_game(game),
          m_labels(game.labels),
          m_kind(!options->filter.KeepsAll() || options->training != TrainingFormat::kNone || options->legalEnPassant
                     ? LineKind::kSelected
                 : options->epdOutput ? LineKind::kEpd
                                      : LineKind::kFen),
          m_bKeepsAll(options->filter.KeepsAll()),
          m_list(256, 2),
          m_moves(m_list, 0),
          m_records(m_fen) {}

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
    // Inline where every line is written, as the one way of writing them.
    [[gnu::always_inline]] void WriteFen(const CPosition& shown) {
        static_assert(CFenWriter::kRoomNeeded <= CConsole::kMaxLineInPlace);
        m_console.EndLine(m_fen.WriteFen(shown, m_console.BeginLine(CFenWriter::kRoomNeeded)));
    }

    [[gnu::always_inline]] void WriteEpd(const LineFrame& frame, const CPosition& shown) {
        m_moves.Clear();
        frame.node->CollectChildMoves(m_moves);
        // The line in place when it is sure to fit (every line of
        // ordinary games), else in a buffer of its size.
        const std::size_t room = EpdRoom(m_moves.GetCount(), m_labels);
        if (room <= CConsole::kMaxLineInPlace && room < CConsole::kLongLine) {
            m_console.EndLine(AppendLabels(WriteEpdLine(m_console.BeginLine(room), frame, shown, m_moves, m_fen)));
        } else {
            m_line.resize(room);
            char* end = AppendLabels(WriteEpdLine(m_line.data(), frame, shown, m_moves, m_fen));
            m_console.WriteLine(std::string_view(m_line.data(), static_cast<std::size_t>(end - m_line.data())));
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
        if (m_pOptions->legalEnPassant && position.epSquare != -1 && !HasLegalEnPassantCapture(position))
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
        switch (m_pOptions->training) {
            case TrainingFormat::kNone:
                if (m_pOptions->epdOutput)
                    WriteEpd(frame, shown);
                else
                    WriteFen(shown);
                break;
            case TrainingFormat::kPlain:
            case TrainingFormat::kCsv:
                WriteTrainingRecord(frame, shown, playedNode);
                break;
        }
    }

    // A record of training_records.h: plain for a position with a move
    // played and a score in a game with a result, csv for every one.
    void WriteTrainingRecord(const LineFrame& frame, const CPosition& shown, const CGameNode* playedNode) {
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
            m_console.EndLine(m_records.WritePlain(m_console.BeginLine(CRecordWriter::kRoom), record));
            return;
        }
        const std::size_t room = CRecordWriter::kRoom + m_game.csvLabels.size();
        if (room <= CConsole::kMaxLineInPlace && room < CConsole::kLongLine) {
            m_console.EndLine(m_records.WriteCsv(m_console.BeginLine(room), record, m_game.csvLabels));
        } else {
            m_line.resize(room);
            char* end = m_records.WriteCsv(m_line.data(), record, m_game.csvLabels);
            m_console.WriteLine(std::string_view(m_line.data(), static_cast<std::size_t>(end - m_line.data())));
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
                WriteFen(position);
            else if (m_kind == LineKind::kEpd)
                WriteEpd(frame, position);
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
};

}  // namespace

void ExportPositions(int depth, const CPosition& position, CGameNode* node, const ExportOptions* options,
                     CConsole& console, const ExportedGame& game) {
    CExportWalk walk(options, console, game);
    walk.Run(depth, position, node);
}
