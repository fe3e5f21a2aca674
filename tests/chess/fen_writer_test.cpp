// The FEN writer, both its ways (the text of unchanged ranks kept, and the
// placement written by byte shuffles where the processor has them), writes
// exactly what the position itself writes, whatever order positions come in.
#include <gtest/gtest.h>

#include "chess/fen_text.h"
#include "chess/fen_writer.h"
#include "chess/piece_letters.h"
#include "chess_test_util.h"

namespace {

class FenWriterMethodTest : public ::testing::TestWithParam<CFenWriter::Method> {};

TEST_P(FenWriterMethodTest, SameTextAsThePositionOverTheTrees) {
    const int depth = MOVETRACE_SANITIZED ? 3 : 4;
    CFenWriter writer(GetParam());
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

// The rank text, read from a table of patterns, against the rank written
// square by square: every pattern of occupied files, with every piece code
// on every file.
TEST(FenWriterTest, RankTextOfEveryPattern) {
    for (int mask = 0; mask < 256; ++mask) {
        for (int shift = 0; shift < 12; ++shift) {
            int32_t squares[8];
            std::string expected;
            int run = 0;
            for (int file = 0; file < 8; ++file) {
                const int n = (file + shift) % 12;
                squares[file] = (mask >> file & 1) == 0 ? EMPTY : n < 6 ? n + 1 : -(n - 5);
                if (squares[file] == EMPTY) {
                    ++run;
                    continue;
                }
                if (run > 0) expected += static_cast<char>('0' + run);
                run = 0;
                expected += PieceCodeLetter(squares[file]);
            }
            if (run > 0) expected += static_cast<char>('0' + run);
            char text[8];
            const char* end = WriteFenRank(squares, text);
            const char* begin = text;
            ASSERT_EQ(std::string(begin, end), expected) << "mask " << mask << " shift " << shift;
        }
    }
}

// Chess960 castling, where the king and the rook may land on each other's
// squares or stay where they stand.
TEST_P(FenWriterMethodTest, SameTextAsThePositionOverChess960Castling) {
    CFenWriter writer(GetParam());
    for (const char* fen :
         {"4k3/8/8/8/8/8/8/RK5R w HA - 0 1", "4k3/8/8/8/8/8/8/5KR1 w K - 0 1", "4k3/8/8/8/8/8/8/6KR w K - 0 1",
          "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "rk5r/8/8/8/8/8/8/RK5R b HAha - 0 1"}) {
        CPosition root;
        ASSERT_TRUE(root.SetFromFen(fen, true)) << fen;
        ForEachNode(root, MOVETRACE_SANITIZED ? 2 : 3, [&](const CPosition& position) {
            std::string line;
            writer.AppendFen(position, line);
            ASSERT_EQ(line, position.GetFen());
        });
    }
}

TEST_P(FenWriterMethodTest, OddRecordsAndCounters) {
    CFenWriter writer(GetParam());
    CPosition position = PositionFromFen("8/8/8/8/8/8/8/k6K b - - 0 1");
    position.halfMoveClock = 2147483647;
    position.fullMoveNumber = 2147483647;
    std::string line;
    writer.AppendFen(position, line);
    EXPECT_EQ(line, "8/8/8/8/8/8/8/k6K b - - 2147483647 2147483647");
    // A full board (no FEN text of ours holds one), then one square emptied
    // in the middle of a rank.
    position = CPosition();
    for (int square = 16; square < 48; ++square) position.SetSquare(square, square < 32 ? PAWN : -PAWN);
    line.clear();
    writer.AppendFen(position, line);
    EXPECT_EQ(line, position.GetFen());
    position.SetSquare(Sq("d5"), EMPTY);
    position.epSquare = Sq("d6");
    line.clear();
    writer.AppendFenPosition(position, line);
    EXPECT_EQ(line, "rnbqkbnr/pppppppp/pppppppp/ppp1pppp/PPPPPPPP/PPPPPPPP/PPPPPPPP/RNBQKBNR w KQkq d6");
}

INSTANTIATE_TEST_SUITE_P(Methods, FenWriterMethodTest,
                         ::testing::Values(CFenWriter::Method::kFastest, CFenWriter::Method::kChangedRanks),
                         [](const auto& info) {
                             return info.param == CFenWriter::Method::kFastest ? "Fastest" : "ChangedRanks";
                         });

}  // namespace
