// Castling is one move in both rule sets: the king's move to its landing
// square (g-file or c-file) with the special flag, the rook that of the right
// on that side. Chess960 positions where the king already stands on its
// landing square, or steps onto it as well as castling onto it, show what the
// flag tells apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "chess_test_util.h"

namespace {

CPosition Read(const char* fen, bool chess960) {
    CPosition position;
    if (!position.SetFromFen(fen, chess960)) throw std::string("bad FEN in test: ") + fen;
    return position;
}

// The legal castling moves of the position, in the order generated.
std::vector<Move> Castlings(const CPosition& position) {
    CMoveList list(256, 2);
    CMoveFrame frame(list, 0);
    position.GenerateLegalMoves(frame);
    std::vector<Move> moves;
    for (int i = 0; i < frame.GetCount(); ++i)
        if (frame.GetAt(i).IsCastling()) moves.push_back(frame.GetAt(i));
    return moves;
}

constexpr const char* kCorners = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
constexpr const char* kCornersBlack = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
constexpr const char* kKingOnB1 = "4k3/8/8/8/8/8/8/RK5R w HA - 0 1";         // both sides; c1 a step too
constexpr const char* kKingOnG1 = "4k3/8/8/8/8/8/8/6KR w K - 0 1";           // already on its landing square
constexpr const char* kKingBesideRook = "4k3/8/8/8/8/8/8/5KR1 w K - 0 1";    // the two swap
constexpr const char* kKingOnF1 = "4k3/8/8/8/8/8/8/5K1R w K - 0 1";          // g1 a step too
constexpr const char* kRookOnC1 = "4k3/8/8/8/8/8/8/2RK4 w Q - 0 1";          // the two swap, queen's side
constexpr const char* kShieldedLanding = "4k3/8/8/8/8/8/8/rR4K1 w B - 0 1";  // c1 open to a1 once b1 moves

struct CastlingCase {
    const char* what;
    bool chess960;
    const char* fen;
    const char* from;
    const char* to;
    const char* san;
    const char* after;  // the first four FEN fields
};

void PrintTo(const CastlingCase& c, std::ostream* os) { *os << c.what; }

const CastlingCase kCastlingCases[] = {
    {"standard, king side", false, kCorners, "e1", "g1", "O-O", "r3k2r/8/8/8/8/8/8/R4RK1 b kq -"},
    {"standard, queen side", false, kCorners, "e1", "c1", "O-O-O", "r3k2r/8/8/8/8/8/8/2KR3R b kq -"},
    {"standard, black king side", false, kCornersBlack, "e8", "g8", "O-O", "r4rk1/8/8/8/8/8/8/R3K2R w KQ -"},
    {"standard, black queen side", false, kCornersBlack, "e8", "c8", "O-O-O", "2kr3r/8/8/8/8/8/8/R3K2R w KQ -"},
    {"Chess960 from the standard array, king side", true, kCorners, "e1", "g1", "O-O",
     "r3k2r/8/8/8/8/8/8/R4RK1 b kq -"},
    {"Chess960 from the standard array, queen side", true, kCornersBlack, "e8", "c8", "O-O-O",
     "2kr3r/8/8/8/8/8/8/R3K2R w KQ -"},
    {"from b1 on the king's side", true, kKingOnB1, "b1", "g1", "O-O", "4k3/8/8/8/8/8/8/R4RK1 b - -"},
    {"from b1 on the queen's side", true, kKingOnB1, "b1", "c1", "O-O-O", "4k3/8/8/8/8/8/8/2KR3R b - -"},
    {"the king stays on g1", true, kKingOnG1, "g1", "g1", "O-O", "4k3/8/8/8/8/8/8/5RK1 b - -"},
    {"king and rook swap", true, kKingBesideRook, "f1", "g1", "O-O", "4k3/8/8/8/8/8/8/5RK1 b - -"},
    {"castling onto the square of a king's step", true, kKingOnF1, "f1", "g1", "O-O", "4k3/8/8/8/8/8/8/5RK1 b - -"},
    {"king and rook swap on the queen's side", true, kRookOnC1, "d1", "c1", "O-O-O", "4k3/8/8/8/8/8/8/2KR4 b - -"},
};

class CastlingMove : public ::testing::TestWithParam<CastlingCase> {};

TEST_P(CastlingMove, IsTheKingsMoveToItsLandingSquare) {
    const CastlingCase& c = GetParam();
    const CPosition position = Read(c.fen, c.chess960);
    const Move expected = Move::Castling(Sq(c.from), Sq(c.to));
    const std::vector<Move> castlings = Castlings(position);
    ASSERT_NE(std::find(castlings.begin(), castlings.end(), expected), castlings.end());

    CPosition after(position);
    after.MakeMove(expected);
    EXPECT_EQ(after.GetFenPosition(), c.after);
    EXPECT_EQ(after.kingSquare[position.whiteToMove ? 1 : 0], expected.To());

    EXPECT_EQ(position.MoveToSan(expected), c.san);
    Move read;
    ASSERT_TRUE(position.SanToMove(c.san, read));
    EXPECT_EQ(read, expected);
}

INSTANTIATE_TEST_SUITE_P(Positions, CastlingMove, ::testing::ValuesIn(kCastlingCases));

// The king's steps first, then castling on the king's side, then on the
// queen's; a step and a castling onto one square are two moves.
TEST(CastlingTest, ComesAfterTheKingsStepsKingSideFirst) {
    const CPosition position = Read(kKingOnB1, true);
    CMoveList list(256, 2);
    CMoveFrame frame(list, 0);
    position.GenerateKingMoves(Sq("b1"), frame);
    std::vector<std::string> moves;
    for (int i = 0; i < frame.GetCount(); ++i)
        moves.push_back((frame.GetAt(i).IsCastling() ? "castle:" : "") + Coord(frame.GetAt(i)));
    EXPECT_EQ(moves, Words("b1c1 b1c2 b1b2 b1a2 castle:b1g1 castle:b1c1"));
}

struct ReadCase {
    bool chess960;
    const char* fen;
    const char* text;
    const char* move;  // coordinates; empty: refused
    bool castling;     // the move read is castling
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" in " << c.fen << (c.chess960 ? " (Chess960)" : "");
}

const ReadCase kReadCases[] = {
    // Standard chess names castling by its squares too.
    {false, kCorners, "O-O", "e1g1", true},
    {false, kCorners, "e1g1", "e1g1", true},
    {false, kCorners, "Kg1", "e1g1", true},
    {false, kCorners, "Ke1c1", "e1c1", true},
    // Chess960 by its castling text alone, even from the standard array.
    {true, kCorners, "O-O", "e1g1", true},
    {true, kCorners, "0-0-0", "e1c1", true},
    {true, kCorners, "e1g1", "", false},
    {true, kCorners, "Kg1", "", false},
    {true, kCorners, "e1h1", "", false},
    {true, kCorners, "Kxh1", "", false},
    {true, kKingOnF1, "Kg1", "f1g1", false},
    {true, kKingOnF1, "f1g1", "f1g1", false},
    {true, kKingOnF1, "O-O", "f1g1", true},
    {true, kKingBesideRook, "Kxg1", "", false},
    {true, kKingBesideRook, "O-O", "f1g1", true},
    {true, kKingBesideRook, "O-O-O", "", false},
    {true, kKingOnG1, "O-O", "g1g1", true},
    {true, kKingOnG1, "Kg1", "", false},
    {true, kKingOnB1, "Kc1", "b1c1", false},
    {true, kKingOnB1, "O-O-O", "b1c1", true},
    // The rook on b1 shields c1 from the rook on a1 until it moves to d1:
    // the king would land in check.
    {true, kShieldedLanding, "O-O-O", "", false},
    {true, kShieldedLanding, "O-O-O+", "", false},
};

class CastlingRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CastlingRead, NamesTheMoveOrRefuses) {
    const ReadCase& c = GetParam();
    const CPosition position = Read(c.fen, c.chess960);
    Move move;
    const bool read = position.SanToMove(c.text, move);
    if (*c.move == '\0') {
        EXPECT_FALSE(read) << "read as " << Coord(move);
        return;
    }
    ASSERT_TRUE(read);
    EXPECT_EQ(Coord(move), c.move);
    EXPECT_EQ(move.IsCastling(), c.castling);
    // The reader, told whether the side is in check, and the general form agree.
    Move told, general;
    ASSERT_TRUE(position.SanToMove(c.text, told, position.GetCheckFacts()));
    ASSERT_TRUE(position.SanToMoveByGeneration(c.text, general, position.GetCheckFacts()));
    EXPECT_EQ(told, move);
    EXPECT_EQ(general, move);
}

INSTANTIATE_TEST_SUITE_P(Texts, CastlingRead, ::testing::ValuesIn(kReadCases));

// Every move of a few plies from the Chess960 positions above: its SAN reads
// back as that move, no two moves share a text, and a castling move leaves
// the king on its destination with the rook beside it.
TEST(CastlingTest, Chess960TreesRoundTrip) {
    for (const char* fen : {kKingOnB1, kKingOnG1, kKingBesideRook, kKingOnF1, kRookOnC1,
                            "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "rk5r/8/8/8/8/8/8/RK5R b HAha - 0 1"}) {
        ForEachNode(Read(fen, true), MOVETRACE_SANITIZED ? 2 : 3, [](const CPosition& position) {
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
                if (!move.IsCastling()) continue;
                CPosition after(position);
                after.MakeMove(move);
                const int rook = position.whiteToMove ? ROOK : -ROOK;
                ASSERT_EQ(after.kingSquare[position.whiteToMove ? 1 : 0], move.To());
                ASSERT_EQ(after.board[move.To() + (move.IsKingSideCastling() ? -1 : 1)], rook) << san;
            }
        });
    }
}

// A castling text reads as the legal castling of its side, and where there
// is none it is refused: in every position of a few plies from positions
// whose castling turns on checks, attacked squares and shielding rooks.
TEST(CastlingTest, CastlingTextsReadExactlyTheLegalCastlings) {
    const auto expectExact = [](const CPosition& position) {
        const std::vector<Move> castlings = Castlings(position);
        for (const bool kingSide : {true, false}) {
            const auto legal = std::find_if(castlings.begin(), castlings.end(),
                                            [&](Move move) { return move.IsKingSideCastling() == kingSide; });
            Move read;
            const bool found = position.SanToMove(kingSide ? "O-O" : "O-O-O", read, position.GetCheckFacts());
            ASSERT_EQ(found, legal != castlings.end()) << (kingSide ? "O-O" : "O-O-O") << " in " << position.GetFen();
            if (found) {
                ASSERT_EQ(read, *legal) << position.GetFen();
            }
        }
    };
    for (const char* fen : kStandardFens) ForEachNode(Read(fen, false), MOVETRACE_SANITIZED ? 2 : 3, expectExact);
    for (const char* fen : {kKingOnB1, kKingOnG1, kKingBesideRook, kKingOnF1, kRookOnC1, kShieldedLanding,
                            "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1",
                            "rk5r/8/8/8/8/8/8/RK5R b HAha - 0 1", "qr4kr/8/8/8/8/8/8/QR4KR w HBhb - 0 1"}) {
        ForEachNode(Read(fen, true), MOVETRACE_SANITIZED ? 2 : 3, expectExact);
    }
}

}  // namespace
