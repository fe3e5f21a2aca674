#include "app/export.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "chess/fen_writer.h"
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

// The EPD line: the position part of the FEN text, the counters and the
// moves from the node in SAN, written at p, which has EpdRoom(count, labels)
// bytes for the line of a node with `count` child moves (in `moves`) and the
// game's labels after it; returns the end.
constexpr std::size_t EpdRoom(int count, std::string_view labels) {
    return CFenWriter::kRoomNeeded + 64 + static_cast<std::size_t>(count) * (CPosition::kMaxSanLength + 1) +
           labels.size();
}

char* WriteEpdLine(char* p, const LineFrame& frame, const CMoveFrame& moves, CFenWriter& fen) {
    const CPosition& position = frame.position;
    p = fen.WriteFenPosition(position, p);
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

class CExportWalk {
public:
    CExportWalk(const ExportOptions* options, CConsole& console, std::string_view labels)
        : m_pOptions(options), m_console(console), m_labels(labels), m_list(256, 2), m_moves(m_list, 0) {}

    void Run(int depth, const CPosition& position, CGameNode* node) {
        m_frames.push_back(LineFrame{depth, node, position, nullptr, position.GetCheckFacts()});
        Enter(m_frames.back());
        while (!m_frames.empty() && m_console.IsOk()) {
            LineFrame& frame = m_frames.back();
            if (frame.nextVariation != nullptr) {
                CGameNode* variation = frame.node->GetNextChild(frame.nextVariation);
                if (variation->GetMove().IsNull()) {
                    // An empty variation holds no position: there is nothing to walk.
                    if (variation->GetFirstChild() == nullptr) continue;
                    variation = variation->GetFirstChild();
                }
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
            if (m_pOptions->epdOutput) {
                m_moves.Clear();
                frame.node->CollectChildMoves(m_moves);
                // The line in place when it is sure to fit (every line of
                // ordinary games), else in a buffer of its size.
                const std::size_t room = EpdRoom(m_moves.GetCount(), m_labels);
                if (room <= CConsole::kMaxLineInPlace && room < CConsole::kLongLine) {
                    m_console.EndLine(AppendLabels(WriteEpdLine(m_console.BeginLine(room), frame, m_moves, m_fen)));
                } else {
                    m_line.resize(room);
                    char* end = AppendLabels(WriteEpdLine(m_line.data(), frame, m_moves, m_fen));
                    m_console.WriteLine(std::string_view(m_line.data(), static_cast<std::size_t>(end - m_line.data())));
                }
            } else {
                static_assert(CFenWriter::kRoomNeeded <= CConsole::kMaxLineInPlace);
                m_console.EndLine(m_fen.WriteFen(position, m_console.BeginLine(CFenWriter::kRoomNeeded)));
            }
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
    const std::string_view m_labels;
    std::vector<LineFrame> m_frames;
    CMoveList m_list;
    CMoveFrame m_moves;
    std::string m_line;
    CFenWriter m_fen;
};

}  // namespace

void ExportPositions(int depth, const CPosition& position, CGameNode* node, const ExportOptions* options,
                     CConsole& console, std::string_view labels) {
    CExportWalk walk(options, console, labels);
    walk.Run(depth, position, node);
}
