// Perft node counts of the standard test positions: any fault in generation,
// making moves or the legality filter changes these numbers.
#include <gtest/gtest.h>

#include "chess_test_util.h"

namespace {

struct PerftCase {
    const char* fen;
    int depth;
    uint64_t nodes;
    int sanitizedDepth;  // the sanitizer build is some 20 times slower
    uint64_t sanitizedNodes;
};

const PerftCase kCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609, 4, 197281},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 4, 4085603, 3, 97862},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5, 674624, 4, 43238},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333, 3, 9467},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487, 3, 62379},
    // The published position has a black bishop on g4 (rank 4 "2B1P1b1").
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594, 3, 89890},
};

class PerftTest : public ::testing::TestWithParam<PerftCase> {};

TEST_P(PerftTest, MatchesPublishedCount) {
    const PerftCase& c = GetParam();
    const CPosition position = PositionFromFen(c.fen);
    if (MOVETRACE_SANITIZED)
        EXPECT_EQ(Perft(position, c.sanitizedDepth), c.sanitizedNodes);
    else
        EXPECT_EQ(Perft(position, c.depth), c.nodes);
}

INSTANTIATE_TEST_SUITE_P(StandardPositions, PerftTest, ::testing::ValuesIn(kCases));

}  // namespace
