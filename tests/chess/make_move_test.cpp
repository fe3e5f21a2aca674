// MakeMove: every field that a move changes, shown through the FEN text.
#include <gtest/gtest.h>

#include "chess_test_util.h"

namespace {

// Plays short runs of coordinate moves on positions read from FEN and compares the whole resulting
// FEN, so one string checks the board, side to move, castling rights, en-passant square and both
// counters. The rows of the table go through FindMove and MakeMove move by move. The king squares,
// which FEN does not show, are then checked against the board. Castling without its right or flag
// and counters at their limit get tests of their own, since a row of coordinates cannot set them
// up.
constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(MakeMoveTest, DefaultConstructionIsTheStartPosition) {
    const CPosition position;
    EXPECT_EQ(position.GetFen(), kStart);
    // Index 1 is white and index 0 is black; FEN text would not reveal a wrong value here.
    EXPECT_EQ(position.kingSquare[1], Sq("e1"));
    EXPECT_EQ(position.kingSquare[0], Sq("e8"));
    for (int square = 0; square < 64; ++square) EXPECT_EQ(position.board[square], kStartBoard[square]);
}

// The moves are separated by spaces and played in turn by both sides. The expected text is a full
// FEN, counters included.
struct MakeCase {
    const char* what;
    const char* fen;
    const char* moves;  // coordinates, "null" for the null move
    const char* expected;
};

// The move number rises after a black move, the clock falls to 0 on a pawn move or capture. In
// "e1d1 e8d8 e2e4 d4e3" the number goes from 1 to 2 at e8d8 and to 3 at d4e3, a capture, hence "0
// 3". Null moves raise the clock but leave the number alone.
const MakeCase kMakeCases[] = {
    {"e4 records no en-passant square without a pawn beside it", kStart, "e2e4",
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
    {"black's reply starts move 2", kStart, "e2e4 e7e5",
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"},
    {"a double step beside an enemy pawn records the square", "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4",
     "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"},
    {"the en-passant capture removes the pawn", "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e1d1 e8d8 e2e4 d4e3",
     "3k4/8/8/8/8/4p3/8/3K4 w - - 0 3"},
    {"black's double step and white's capture", "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d7d5 e5d6",
     "4k3/8/3P4/8/8/8/8/4K3 b - - 0 2"},
    {"an enemy pawn on the far side of the board is not beside", "4k3/8/8/8/8/7p/P7/4K3 w - - 0 1", "a2a4",
     "4k3/8/8/8/P7/7p/8/4K3 b - - 0 1"},
    {"a pawn on the other edge is not beside either", "4k3/8/8/8/p7/8/7P/4K3 w - - 0 1", "h2h4",
     "4k3/8/8/8/p6P/8/8/4K3 b - - 0 1"},
    {"a step that passes the square without a double step records nothing", "4k3/8/8/8/3p4/4P3/8/4K3 w - - 0 1", "e3e4",
     "4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1"},
    {"white castles king-side", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1"},
    {"white castles queen-side", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "r3k2r/8/8/8/8/8/8/2KR3R b kq - 1 1"},
    {"black castles king-side", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", "r4rk1/8/8/8/8/8/8/R3K2R w KQ - 1 2"},
    {"black castles queen-side", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 1 2"},
    {"a king step clears both rights", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1",
     "r3k2r/8/8/8/8/8/8/R4K1R b kq - 1 1"},
    {"the rook leaving a1 clears only Q", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a2",
     "r3k2r/8/8/8/8/8/R7/4K2R b Kkq - 1 1"},
    {"the rook leaving h1 clears only K", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h5",
     "r3k2r/8/8/7R/8/8/8/R3K3 b Qkq - 1 1"},
    {"the rook leaving a8 clears only q", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8b8",
     "1r2k2r/8/8/8/8/8/8/R3K2R w KQk - 1 2"},
    {"a rook taken on h8 by a promotion clears k", "r3k2r/6P1/8/8/8/8/8/4K3 w kq - 0 1", "g7h8q",
     "r3k2Q/8/8/8/8/8/8/4K3 b q - 0 1"},
    {"a rook taking the rook on a1 clears Q and q", "r3k3/8/8/8/8/8/8/R3K3 b Qq - 0 1", "a8a1",
     "4k3/8/8/8/8/8/8/r3K3 w - - 0 2"},
    {"a white promotion places a white queen", "7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8q",
     "4Q2k/8/8/8/8/8/8/K7 b - - 0 1"},
    {"a black promotion places a black knight", "k7/8/8/8/8/8/4p3/7K b - - 0 1", "e2e1n",
     "k7/8/8/8/8/8/8/4n2K w - - 0 2"},
    {"a black promotion capture", "k7/8/8/8/8/8/4p3/3R3K b - - 0 1", "e2d1r", "k7/8/8/8/8/8/8/3r3K w - - 0 2"},
    {"quiet piece moves count half-moves", kStart, "g1f3 g8f6 f3g1",
     "rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 3 2"},
    {"a piece capture resets the clock", kStart, "g1f3 g8f6 f3e5 f6e4 e5d7",
     "rnbqkb1r/pppNpppp/8/8/4n3/8/PPPPPPPP/RNBQKB1R b KQkq - 0 3"},
    {"a pawn move resets the clock", kStart, "g1f3 g8f6 d2d3",
     "rnbqkb1r/pppppppp/5n2/8/8/3P1N2/PPP1PPPP/RNBQKB1R b KQkq - 0 2"},
    {"the null move passes the turn and clears the en-passant square", "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4 null",
     "4k3/8/8/8/3pP3/8/8/4K3 w - - 1 1"},
    {"a null move by white does not start a move either", kStart, "null null",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 2 1"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MakeCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const MakeCase& c, std::ostream* os) { *os << c.what; }

class MakeMoveCases : public ::testing::TestWithParam<MakeCase> {};

TEST_P(MakeMoveCases, GivesTheExpectedPosition) {
    const MakeCase& c = GetParam();
    SCOPED_TRACE(c.what);
    CPosition position = PositionFromFen(c.fen);
    for (const std::string& coord : Words(c.moves)) {
        // A default-constructed Move is the null move, so the word "null" needs no lookup.
        Move move;
        if (coord != "null") {
            move = FindMove(position, coord);
            // Stops here because a move that was not found is null, and playing it would merely
            // pass the turn and hide a wrong row.
            ASSERT_FALSE(move.IsNull()) << coord << " not generated in " << position.GetFen();
        }
        position.MakeMove(move);
    }
    EXPECT_EQ(position.GetFen(), c.expected);
    // The king squares follow the kings, castling included.
    EXPECT_EQ(position.board[position.kingSquare[1]], KING);
    EXPECT_EQ(position.board[position.kingSquare[0]], -KING);
}

INSTANTIATE_TEST_SUITE_P(Moves, MakeMoveCases, ::testing::ValuesIn(kMakeCases));

// The rook of a castling move is moved only while the right of that side is
// set: without it the castling code moves the king alone. A king's move of
// two files without the castling flag is a king move like any other.
TEST(MakeMoveTest, CastlingMovesTheRookOnlyWithTheRight) {
    CPosition position = PositionFromFen("4k3/8/8/8/8/8/8/R3K2R w Q - 0 1");
    // Built by hand, since the generator offers no king-side castling when only Q is set. The king
    // lands on g1 and the rook stays on h1, which gives "R5KR".
    position.MakeMove(Move::Castling(Sq("e1"), Sq("g1")));
    EXPECT_EQ(position.GetFenPosition(), "4k3/8/8/8/8/8/8/R5KR b - -");
    EXPECT_EQ(position.kingSquare[1], Sq("g1"));

    CPosition plain = PositionFromFen("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
    // Here both rights are set and the flag is missing, so the flag alone accounts for the rook
    // staying on h1.
    plain.MakeMove(Move::Make(Sq("e1"), Sq("g1"), KING));
    EXPECT_EQ(plain.GetFenPosition(), "4k3/8/8/8/8/8/8/R5KR b - -");
}

TEST(MakeMoveTest, CountersSaturate) {
    CPosition position;
    // This is the largest 32-bit int, and adding one would be signed overflow. The two knight
    // moves are quiet, so both would raise the clock, and black's would raise the move number as
    // well.
    position.halfMoveClock = 2147483647;
    position.fullMoveNumber = 2147483647;
    position.MakeMove(FindMove(position, "g1f3"));
    position.MakeMove(FindMove(position, "g8f6"));
    EXPECT_EQ(position.GetHalfMoveClock(), 2147483647);
    EXPECT_EQ(position.GetFullMoveNumber(), 2147483647);
    // The null move also counts on the clock, so it has to respect the same limit.
    position.MakeMove(Move());
    EXPECT_EQ(position.GetHalfMoveClock(), 2147483647);
}

}  // namespace
