// The FEN writer that keeps the text of unchanged ranks writes exactly what
// the position itself writes, whatever order positions come in.
#include <gtest/gtest.h>

#include "chess/fen_writer.h"
#include "chess_test_util.h"

namespace {

TEST(FenWriterTest, SameTextAsThePositionOverTheTrees) {
    const int depth = MOVETRACE_SANITIZED ? 3 : 4;
    CFenWriter writer;
    int n = 0;
    // One writer for all trees: the walk goes deep along a line, back up to
    // a sibling, and from one tree's last node to the next tree's root.
    for (const char* fen : kStandardFens) {
        ForEachNode(PositionFromFen(fen), depth, [&](const CPosition& position) {
            std::string line = "prefix ";
            if (++n % 2 == 0) {
                writer.AppendFen(position, line);
                ASSERT_EQ(line, "prefix " + position.GetFen());
            } else {
                writer.AppendFenPosition(position, line);
                ASSERT_EQ(line, "prefix " + position.GetFenPosition());
            }
        });
    }
}

TEST(FenWriterTest, OddRecordsAndCounters) {
    CFenWriter writer;
    CPosition position = PositionFromFen("8/8/8/8/8/8/8/k6K b - - 0 1");
    position.halfMoveClock = 2147483647;
    position.fullMoveNumber = 2147483647;
    std::string line;
    writer.AppendFen(position, line);
    EXPECT_EQ(line, "8/8/8/8/8/8/8/k6K b - - 2147483647 2147483647");
    // A full board (no FEN text of ours holds one), then one square emptied
    // in the middle of a rank.
    position = CPosition();
    for (int square = 16; square < 48; ++square) position.board[square] = square < 32 ? PAWN : -PAWN;
    line.clear();
    writer.AppendFen(position, line);
    EXPECT_EQ(line, position.GetFen());
    position.board[Sq("d5")] = EMPTY;
    position.epSquare = Sq("d6");
    line.clear();
    writer.AppendFenPosition(position, line);
    EXPECT_EQ(line, "rnbqkbnr/pppppppp/pppppppp/ppp1pppp/PPPPPPPP/PPPPPPPP/PPPPPPPP/RNBQKBNR w KQkq d6");
}

}  // namespace
