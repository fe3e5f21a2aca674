// Reading SAN: lenient about form, strict about meaning.
#include <gtest/gtest.h>

#include "chess_test_util.h"

namespace {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
constexpr const char* kCastle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
constexpr const char* kCastleBlack = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
// The king stands on f1 and white has no castling right, so neither the castling signs nor e1g1
// may name a move.
constexpr const char* kKingMoved = "r3k2r/8/8/8/8/8/8/R4K1R w kq - 0 1";
// The rook on f8 attacks f1, which the king would cross: king-side castling is out, queen-side
// stays legal.
constexpr const char* kF1Attacked = "5r1k/8/8/8/8/8/8/R3K2R w KQ - 0 1";
// The pawn can promote by pushing to e8 or by taking on d8, so both forms can be tried with and
// without a promotion letter.
constexpr const char* kPromote = "3r3k/4P3/8/8/8/8/8/K7 w - - 0 1";
constexpr const char* kTwoKnights = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";     // b1 and f3 reach d2
// The bishop on d5 looks through f3 to the king on h1. Only the knight from b1 may legally go to
// d2, so a plain Nd2 is clear without naming an origin.
constexpr const char* kPinnedKnight = "4k3/8/8/3b4/8/5N2/8/1N5K w - - 0 1";  // f3 pinned to h1
constexpr const char* kPawnTakesC4 = "4k3/8/8/8/2p5/1P6/8/4KB2 w - - 0 1";   // b3xc4 and Bxc4
constexpr const char* kBishopTakesC4 = "4k3/8/8/8/2p5/8/8/4KB2 w - - 0 1";   // Bxc4 only
constexpr const char* kBishopAndPawn = "4k3/8/8/8/1P6/8/8/4KB2 w - - 0 1";   // b4-b5 and Bb5
// White's own pawn on b3 takes the knight's other square, so even the bare letter N names a single
// move.
constexpr const char* kOneKnightMove = "4k3/8/8/8/8/1P6/8/N3K3 w - - 0 1";   // Nc2 only
constexpr const char* kBackRank = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";       // Ra8 mates
constexpr const char* kEnPassant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";

struct ReadCase {
    const char* fen;
    const char* text;
    const char* move;  // coordinates; empty: refused
};

// Shows the text in quotes, so that a leading or trailing blank can be seen in a failure message.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << '"' << c.text << "\" in " << c.fen; }

// A text names a move when exactly one legal move fits it: N is refused at the start, with four
// knight moves, but read where only Nc2 exists. A missing promotion letter is not filled in with a
// queen, so e8 is refused. The capture sign is not held against the board: Nxf3 is read though f3
// is empty, and ed8Q though it takes a rook.
const ReadCase kReadCases[] = {
    // Forms of one move.
    {kStart, "e4", "e2e4"},
    {kStart, "Pe4", "e2e4"},
    {kStart, "pe4", "e2e4"},
    {kStart, "e2e4", "e2e4"},
    {kStart, "e2-e4", "e2e4"},
    {kStart, "e2e4+", "e2e4"},
    {kStart, "b4", "b2b4"},
    {kStart, "g1f3", "g1f3"},
    {kStart, "Nf3", "g1f3"},
    {kStart, "nf3", "g1f3"},
    {kStart, "Nf3+", "g1f3"},
    {kStart, "Nf3++", "g1f3"},
    {kStart, "Nf3#", "g1f3"},
    {kStart, "Ngf3", "g1f3"},
    {kStart, "N1f3", "g1f3"},
    {kStart, "Ng1f3", "g1f3"},
    {kStart, "Ng1-f3", "g1f3"},
    {kStart, "Nxf3", "g1f3"},
    {kStart, "Nf", "g1f3"},  // only the f-file: one knight move goes there
    {kAfterE4, "e5", "e7e5"},
    {kAfterE4, "Nf6", "g8f6"},
    {kAfterE4, "nc6", "b8c6"},
    // Strict about form.
    {kStart, "Nf3!", ""},
    {kStart, "NF3", ""},
    {kStart, "NXf3", ""},
    {kStart, "Nf3+#", ""},
    {kStart, "Nf3#+", ""},
    {kStart, "Nf3+++", ""},
    {kStart, "Nf3 ", ""},
    {kStart, " Nf3", ""},
    {kStart, "E4", ""},
    {kStart, "e9", ""},
    {kStart, "Ng1xxf3", ""},
    // Texts that name no piece and no place name no move.
    {kStart, "", ""},
    {kStart, "-", ""},
    {kStart, "x", ""},
    {kStart, "+", ""},
    {kStart, "#", ""},
    {kStart, "++", ""},
    {kStart, "=Q", ""},
    // Strict about meaning.
    {kStart, "N", ""},  // four knight moves
    {kStart, "e5", ""},
    {kStart, "e3e4", ""},
    {kStart, "e7e5", ""},  // black's pawn, white to move
    {kStart, "Ke2", ""},
    {kStart, "Qh5", ""},
    {kStart, "O-O", ""},
    {kAfterE4, "e4", ""},
    {kOneKnightMove, "N", "a1c2"},
    {kOneKnightMove, "Nc2", "a1c2"},
    // Castling.
    {kCastle, "O-O", "e1g1"},
    {kCastle, "o-o", "e1g1"},
    {kCastle, "0-0", "e1g1"},
    {kCastle, "O-O+", "e1g1"},
    {kCastle, "O-O#", "e1g1"},
    {kCastle, "0-0+", "e1g1"},
    {kCastle, "O-O-O", "e1c1"},
    {kCastle, "0-0-0#", "e1c1"},
    {kCastle, "O-o-O", "e1c1"},
    {kCastle, "o-o-o+", "e1c1"},
    {kCastle, "e1g1", "e1g1"},
    {kCastle, "e1c1", "e1c1"},
    {kCastle, "Kg1", "e1g1"},
    {kCastle, "Rd1", "a1d1"},
    {kCastle, "O-O++", ""},
    {kCastle, "O-O!", ""},
    {kCastle, "OO", ""},
    {kCastle, "O-O-O=", ""},
    {kCastle, "O-0", ""},
    {kCastle, "O-O ", ""},
    {kCastleBlack, "O-O", "e8g8"},
    {kCastleBlack, "O-O-O", "e8c8"},
    {kCastleBlack, "e8c8", "e8c8"},
    {kKingMoved, "O-O", ""},
    {kKingMoved, "O-O-O", ""},
    {kKingMoved, "e1g1", ""},
    {kF1Attacked, "O-O", ""},
    {kF1Attacked, "O-O-O", "e1c1"},
    // Promotion.
    {kPromote, "e8", ""},
    {kPromote, "exd8", ""},
    {kPromote, "exd8+", ""},
    {kPromote, "e7e8", ""},
    {kPromote, "e8Q", "e7e8q"},
    {kPromote, "e8=Q", "e7e8q"},
    {kPromote, "e8=q", "e7e8q"},
    {kPromote, "e8q", "e7e8q"},
    {kPromote, "e8=N", "e7e8n"},
    {kPromote, "e8=b", "e7e8b"},
    {kPromote, "e8b", ""},  // b after a square is a destination file
    {kPromote, "e8=Q+", "e7e8q"},
    {kPromote, "exd8=R", "e7d8r"},
    {kPromote, "exd8r+", "e7d8r"},
    {kPromote, "ed8Q", "e7d8q"},
    {kPromote, "e7e8q", "e7e8q"},
    {kPromote, "e7d8b", "e7d8b"},
    {kPromote, "e8=K", ""},
    {kPromote, "e8=P", ""},
    {kPromote, "e8=", ""},
    {kPromote, "e8=Q=Q", ""},
    {kPromote, "e8Qq", ""},
    {kPromote, "Kb1", "a1b1"},
    // Disambiguation.
    {kTwoKnights, "Nd2", ""},
    {kTwoKnights, "Nbd2", "b1d2"},
    {kTwoKnights, "N1d2", "b1d2"},
    {kTwoKnights, "Nb1d2", "b1d2"},
    {kTwoKnights, "b1d2", "b1d2"},
    {kTwoKnights, "Nfd2", "f3d2"},
    {kTwoKnights, "N3d2", "f3d2"},
    {kTwoKnights, "Nf3d2", "f3d2"},
    {kTwoKnights, "Nd4", "f3d4"},
    {kTwoKnights, "Ncd2", ""},
    {kPinnedKnight, "Nd2", "b1d2"},
    {kPinnedKnight, "Nfd2", ""},
    // Lower-case b: the pawn reading first, then the bishop.
    {kPawnTakesC4, "bxc4", "b3c4"},
    {kPawnTakesC4, "bc4", "b3c4"},
    {kPawnTakesC4, "b3c4", "b3c4"},
    {kPawnTakesC4, "Bxc4", "f1c4"},
    {kPawnTakesC4, "Bc4", "f1c4"},
    {kBishopTakesC4, "bxc4", "f1c4"},
    {kBishopTakesC4, "bc4", "f1c4"},
    {kBishopTakesC4, "b3xc4", ""},  // a full origin square is no lower-case bishop
    {kBishopAndPawn, "bb5", "f1b5"},
    {kBishopAndPawn, "b5", "b4b5"},
    {kBishopAndPawn, "Bb5", "f1b5"},
    // The suffix is not compared with the position.
    {kBackRank, "Ra8", "a1a8"},
    {kBackRank, "Ra8#", "a1a8"},
    {kBackRank, "Ra8+", "a1a8"},
    // En passant.
    {kEnPassant, "exd6", "e5d6"},
    {kEnPassant, "ed6", "e5d6"},
    {kEnPassant, "e5d6", "e5d6"},
    {kEnPassant, "exd6e.p.", ""},
};

class SanRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SanRead, NamesTheMoveOrRefuses) {
    const ReadCase& c = GetParam();
    const CPosition position = PositionFromFen(c.fen);
    // A copy to compare with at the end: reading a text, whether it succeeds or is refused, must
    // leave the position as it was.
    const CPosition before(position);
    Move move;
    const bool read = position.SanToMove(c.text, move);
    // An empty expected move stands for a refusal. The move is then looked at only for the failure
    // message.
    if (*c.move == '\0') {
        EXPECT_FALSE(read) << "read as " << Coord(move);
    } else {
        // ASSERT rather than EXPECT, since the move is worth comparing only after a successful
        // read.
        ASSERT_TRUE(read);
        EXPECT_EQ(Coord(move), c.move);
        // The move is the generator's own code, ready for MakeMove.
        EXPECT_EQ(move, FindMove(position, c.move));
    }
    EXPECT_TRUE(SamePosition(position, before));
}

INSTANTIATE_TEST_SUITE_P(Texts, SanRead, ::testing::ValuesIn(kReadCases));

// The lengths are given explicitly because a string built from the bare literal would end at the
// NUL and, for the first text, be the valid e4. With the NUL kept inside, the text has to be
// refused wherever the character stands.
TEST(SanReadTest, ANulCharacterIsNoPartOfTheGrammar) {
    const CPosition start;
    const CPosition promote = PositionFromFen(kPromote);
    Move move;
    EXPECT_FALSE(start.SanToMove(std::string("e4\0", 3), move));
    EXPECT_FALSE(start.SanToMove(std::string("Nf3+\0", 5), move));
    EXPECT_FALSE(start.SanToMove(std::string("\0e4", 3), move));
    EXPECT_FALSE(promote.SanToMove(std::string("e8=Q\0", 5), move));
    // ParseSan reports a missing promotion as character 0, so a NUL right after the equals sign
    // must not pass for a promotion part that was left out.
    EXPECT_FALSE(promote.SanToMove(std::string("e8=\0", 4), move));
}

// The parts that ParseSan takes from a text. A full square is 0 to 63, and -1 means that nothing
// was given. A file alone is its index minus 20, a rank alone its index minus 10: the b of Nbd2 is
// 1 - 20 = -19, and the 1 of N1d2 is 0 - 10 = -10.
struct ParseCase {
    const char* fen;
    const char* text;
    // An upper-case letter without regard to colour, except that castling signs give a lower-case
    // k. That keeps O-O apart from a king move written with K.
    char piece;
    int from;
    int to;
    // The upper-case letter of the new piece, also when the text has it in lower case, or 0 if
    // there is none.
    char promotion;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

// Parsing does not ask whether the move is possible: Nb1d2 fills its parts at the start although
// white's own pawn stands on d2, and e7e8=Q although e7 holds a black pawn. The position serves to
// look up the piece on a full origin square and the side to move, which puts castling on e1 (4) or
// on e8 (60).
const ParseCase kParseCases[] = {
    {kStart, "Nb1d2", 'N', 1, 11, 0},     {kStart, "Nbd2", 'N', -19, 11, 0}, {kStart, "N1d2", 'N', -10, 11, 0},
    {kStart, "Nd", 'N', -1, -17, 0},      {kStart, "N3", 'N', -1, -8, 0},    {kStart, "e4", 'P', -1, 28, 0},
    {kStart, "exd5", 'P', -16, 35, 0},    {kStart, "g1f3", 'N', 6, 21, 0},  // the letter of the piece on the origin
    {kStart, "e3e4", 'P', 20, 28, 0},                                       // an empty origin gives P
    {kStart, "e7e8=Q", 'P', 52, 60, 'Q'}, {kStart, "e8n", 'P', -1, 60, 'N'}, {kStart, "O-O", 'k', 4, 6, 0},
    {kStart, "0-0-0", 'k', 4, 2, 0},      {kAfterE4, "O-O", 'k', 60, 62, 0}, {kAfterE4, "o-o-o#", 'k', 60, 58, 0},
    {kStart, "K", 'K', -1, -1, 0},
};

class SanParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SanParse, FillsTheParts) {
    const ParseCase& c = GetParam();
    // Start values that no case expects, so a part that ParseSan leaves unwritten is noticed.
    char piece = '?', promotion = '?';
    int from = 99, to = 99;
    ASSERT_TRUE(PositionFromFen(c.fen).ParseSan(c.text, piece, from, to, promotion));
    EXPECT_EQ(piece, c.piece);
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(to, c.to);
    EXPECT_EQ(promotion, c.promotion);
}

INSTANTIATE_TEST_SUITE_P(Texts, SanParse, ::testing::ValuesIn(kParseCases));

// The inverse of the numbers used for parsed squares: -20 + 0 gives the a-file and -20 + 7 = -13
// the h-file, -10 + 0 the first rank and -10 + 7 = -3 the eighth.
TEST(SquareTextTest, WritesEachKindOfDesignator) {
    EXPECT_EQ(SquareText(20), "e3");
    EXPECT_EQ(SquareText(0), "a1");
    EXPECT_EQ(SquareText(63), "h8");
    EXPECT_EQ(SquareText(-20), "a");
    EXPECT_EQ(SquareText(-13), "h");
    EXPECT_EQ(SquareText(-10), "1");
    EXPECT_EQ(SquareText(-3), "8");
    // The values just outside each range, -21, -12, -11, -2, -1 and 64, together with some far
    // away, give an empty text instead of a wrong letter.
    for (int nothing : {-1, -2, -11, -12, -21, 64, 1000, -1000}) EXPECT_EQ(SquareText(nothing), "") << nothing;
}

}  // namespace
