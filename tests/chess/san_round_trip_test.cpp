// Every text that the SAN writer gives for a legal move is read back as that
// move, and no two moves of a position share a text.
#include <gtest/gtest.h>

#include <set>

#include "chess_test_util.h"

namespace {

void ExpectRoundTrips(const CPosition& position) {
    CMoveList list(256, 2);
    CMoveFrame frame(list, 0);
    position.GenerateLegalMoves(frame);
    std::set<std::string> texts;
    for (int i = 0; i < frame.GetCount(); ++i) {
        const Move move = frame.GetAt(i);
        const std::string san = position.MoveToSan(move);
        Move read;
        ASSERT_TRUE(position.SanToMove(san, read)) << san << " in " << position.GetFen();
        ASSERT_EQ(read, move) << san << " in " << position.GetFen();
        ASSERT_TRUE(texts.insert(san).second) << san << " twice in " << position.GetFen();
    }
}

TEST(SanRoundTripTest, EveryMoveOfThePerftTrees) {
    const int depth = MOVETRACE_SANITIZED ? 2 : 3;
    for (const char* fen : kStandardFens) ForEachNode(PositionFromFen(fen), depth, ExpectRoundTrips);
}

// Fifteen queens a side: hundreds of moves, hints of every kind, and checks
// whose replies share the writer's list with the position's own moves.
TEST(SanRoundTripTest, PositionsFullOfQueens) {
    for (const char* fen : {"K1QQ3Q/Q4Q2/2Q4Q/4Q3/1Q4Q1/3Q4/Q4Q2/k1Q4Q w - - 0 1",
                            "kqqQ2QK/q2Qq3/q4QqQ/Q2q3Q/q1Q3qq/Q6Q/q6q/QQqQQqQq w - - 0 1",
                            "kqqQ2QK/q2Qq3/q4QqQ/Q2q3Q/q1Q3qq/Q6Q/q6q/QQqQQqQq b - - 0 1"}) {
        ExpectRoundTrips(PositionFromFen(fen));
    }
}

}  // namespace
