// FEN text: writing, reading with its lenient separators, and every kind of
// rejection leaving the position as it was.
#include <gtest/gtest.h>

#include "chess_test_util.h"

namespace {

// Checks CPosition's FEN reader and writer against each other and against tables of texts. Three
// parameterised suites carry most cases: one expects the text back unchanged, one expects a
// normalised text, and one expects a refusal. The plain tests cover what a table entry cannot hold
// well: the default position, counters set directly, hundred-digit numbers and embedded NUL
// characters. Each test builds its own position, so they share nothing but constant tables and can
// run in any order.
constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A default-constructed CPosition already stands at the start position. GetFenPosition writes the
// first four fields and leaves out both counters.
TEST(FenTest, WritesTheStartPosition) {
    const CPosition position;
    EXPECT_EQ(position.GetFen(), kStart);
    EXPECT_EQ(position.GetFenPosition(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

// The counters are assigned to the fields directly, so the writer is tested without the reader.
// 2147483647 is the largest signed 32-bit value, the longest number the field can have to print.
TEST(FenTest, WritesCountersAsTheyStand) {
    CPosition position;
    position.halfMoveClock = 99;
    position.fullMoveNumber = 2147483647;
    EXPECT_EQ(position.GetFen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 99 2147483647");
}

// Texts that write back exactly as they were read.
const char* const kRoundTrips[] = {
    kStart,
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 0 8",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "r3k3/8/8/8/8/8/8/4K3 b q - 0 61",
    "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
    // Sets of rights one by one and mixed, and counters on both sides of
    // three digits.
    "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 999 1000",
    "r3k2r/8/8/8/8/8/8/R3K2R b Qk - 1000 999",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQq - 9 10",
    "r3k2r/8/8/8/8/8/8/R3K2R b Kkq - 10 100",
    "r3k2r/8/8/8/8/8/8/R3K2R w k - 100 12345",
    "r3k2r/8/8/8/8/8/8/R3K2R b Q - 0 1",
    // Pawns on the back ranks, kings side by side, the side not to move in
    // check: the reader tests none of these.
    "P3k2p/8/8/8/8/8/8/p3K2P w - - 0 1",
    "8/8/8/3kK3/8/8/8/8 b - - 0 1",
    "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",
};

class FenRoundTrip : public ::testing::TestWithParam<const char*> {};

// The king squares are kept apart from the board, so they are checked against it as well as
// through the text. Index 1 is White's and index 0 Black's, and piece codes are positive for White
// and negative for Black.
TEST_P(FenRoundTrip, WritesWhatItRead) {
    CPosition position;
    ASSERT_TRUE(position.SetFromFen(GetParam()));
    EXPECT_EQ(position.GetFen(), GetParam());
    EXPECT_EQ(position.board[position.kingSquare[1]], KING);
    EXPECT_EQ(position.board[position.kingSquare[0]], -KING);
}

// Makes one test per array entry, named by its index, so a new text needs only a new line in the
// array.
INSTANTIATE_TEST_SUITE_P(Texts, FenRoundTrip, ::testing::ValuesIn(kRoundTrips));

// A text and the form it is written back in, which may differ: castling letters read as qkQK come
// back as KQkq, and missing counters come back as 0 1.
struct ReadCase {
    const char* what;
    const char* text;
    const char* fen;  // GetFen after reading
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. It makes a failure show the description instead of the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

// Fields may touch because their lengths are known: in w-e312 34 the dash is the castling field,
// e3 takes exactly two characters, and 12 and 34 are the counters. In 4k4 the files add up to 4 +
// 1 + 4 = 9, which is accepted because the run starts on the board and ends the rank. Ranks are
// filled from the eighth down, so k7/K7 leaves the lower six empty.
const ReadCase kReadCases[] = {
    {"the half-move clock is kept", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 12 34",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 12 34"},
    {"full-move number 0 becomes 1", "4k3/8/8/8/8/8/8/4K3 w - - 5 0", "4k3/8/8/8/8/8/8/4K3 w - - 5 1"},
    {"the largest half-move clock", "4k3/8/8/8/8/8/8/4K3 w - - 2147483647 3", "4k3/8/8/8/8/8/8/4K3 w - - 2147483647 3"},
    {"a half-move clock one more saturates", "4k3/8/8/8/8/8/8/4K3 w - - 2147483648 3",
     "4k3/8/8/8/8/8/8/4K3 w - - 2147483647 3"},
    {"a half-move clock with leading zeros", "4k3/8/8/8/8/8/8/4K3 w - - 0037 3", "4k3/8/8/8/8/8/8/4K3 w - - 37 3"},
    {"no counters", "4k3/8/8/8/8/8/8/4K3 b - -", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
    {"one counter is the half-move clock", "4k3/8/8/8/8/8/8/4K3 b - - 34", "4k3/8/8/8/8/8/8/4K3 b - - 34 1"},
    {"placement and side only", "4k3/8/8/8/8/8/8/4K3 w", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"upper-case side letters", "4k3/8/8/8/8/8/8/4K3 B", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
    {"upper-case W", "4k3/8/8/8/8/8/8/4K3 W", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"castling letters in any order", "r3k2r/8/8/8/8/8/8/R3K2R w qkQK -", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
    {"castling right after the side letter", "r3k2r/8/8/8/8/8/8/R3K2R wKQkq -", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
    {"every field run together after the side", "4k3/8/8/8/8/8/8/4K3 w-e312 34", "4k3/8/8/8/8/8/8/4K3 w - e3 12 34"},
    {"any white space between the later fields", "4k3/8/8/8/8/8/8/4K3 w\t-\n-\r7\v\f9",
     "4k3/8/8/8/8/8/8/4K3 w - - 7 9"},
    {"white space before the placement", " \t\n\r4k3/8/8/8/8/8/8/4K3 w", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"several spaces before the side", "4k3/8/8/8/8/8/8/4K3    w", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"ranks cut short", "4k/8/8/8/8/8/8/4K w", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"fewer than eight ranks", "k7/K7 w", "k7/K7/8/8/8/8/8/8 w - - 0 1"},
    {"a slash after the first rank ends the placement", "4k3/8/8/8/8/8/8/4K3/w", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"a digit run past the h-file at the end of a rank", "4k4/8/8/8/8/8/8/4K3 w", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"any en-passant square", "4k3/8/8/8/8/8/8/4K3 w - a1 0 1", "4k3/8/8/8/8/8/8/4K3 w - a1 0 1"},
    {"whatever follows the counters", "4k3/8/8/8/8/8/8/4K3 w - - 0 5 c0 \"x\";", "4k3/8/8/8/8/8/8/4K3 w - - 0 5"},
    {"a signed full-move number is no number", "4k3/8/8/8/8/8/8/4K3 w - - 3 -5", "4k3/8/8/8/8/8/8/4K3 w - - 3 1"},
    {"the largest full-move number", "4k3/8/8/8/8/8/8/4K3 w - - 0 2147483647",
     "4k3/8/8/8/8/8/8/4K3 w - - 0 2147483647"},
    {"one more saturates", "4k3/8/8/8/8/8/8/4K3 w - - 0 2147483648", "4k3/8/8/8/8/8/8/4K3 w - - 0 2147483647"},
    {"leading zeros", "4k3/8/8/8/8/8/8/4K3 w - - 0 0000000000000000000000000000000042",
     "4k3/8/8/8/8/8/8/4K3 w - - 0 42"},
};

class FenRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(FenRead, GivesThePosition) {
    CPosition position;
    ASSERT_TRUE(position.SetFromFen(GetParam().text));
    EXPECT_EQ(position.GetFen(), GetParam().fen);
}

INSTANTIATE_TEST_SUITE_P(Texts, FenRead, ::testing::ValuesIn(kReadCases));

// A hundred nines fit no built-in integer type, so the limit has to apply while the digits are
// read, not after a conversion. The second text shows that length alone does not saturate: 99
// zeros and a 7 give 7, replacing the saturated number from the first read.
TEST(FenTest, HundredDigitCountersSaturate) {
    const std::string digits(100, '9');
    CPosition position;
    ASSERT_TRUE(position.SetFromFen("4k3/8/8/8/8/8/8/4K3 w - - " + digits + " " + digits));
    EXPECT_EQ(position.GetHalfMoveClock(), 2147483647);
    EXPECT_EQ(position.GetFullMoveNumber(), 2147483647);
    ASSERT_TRUE(position.SetFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 " + std::string(99, '0') + "7"));
    EXPECT_EQ(position.GetFullMoveNumber(), 7);
}

struct RejectCase {
    const char* what;
    const char* text;
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.what; }

// Counterparts of the lenient cases mark where leniency ends: 4K31 starts a digit run with all
// eight files filled, K8k puts a piece after 1 + 8 = 9 files, and a tab is refused before the side
// letter though allowed between later fields. The seventeen-piece texts hold 8 knights, 8 pawns
// and a king, so the pawn limit is not what refuses them.
const RejectCase kRejectCases[] = {
    {"empty text", ""},
    {"white space only", " \t\n"},
    {"no black king", "8/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"no white king", "4k3/8/8/8/8/8/8/8 w - - 0 1"},
    {"two white kings", "4k3/8/8/8/8/8/8/3KK3 w - - 0 1"},
    {"two black kings", "3kk3/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"nine white pawns", "4k3/8/8/8/8/8/PPPPPPPP/P3K3 w - - 0 1"},
    {"nine black pawns", "p3k3/pppppppp/8/8/8/8/8/4K3 w - - 0 1"},
    {"seventeen white pieces", "4k3/8/8/8/NNNNNNNN/8/PPPPPPPP/4K3 w - - 0 1"},
    {"seventeen black pieces", "4k3/pppppppp/8/nnnnnnnn/8/8/8/4K3 w - - 0 1"},
    {"an unknown letter", "4k3/8/8/8/8/8/8/4K2x w - - 0 1"},
    {"the digit 0", "4k3/8/8/0/8/8/8/4K3 w - - 0 1"},
    {"the digit 9", "4k3/8/8/9/8/8/8/4K3 w - - 0 1"},
    {"a tab before the side", "4k3/8/8/8/8/8/8/4K3\tw - - 0 1"},
    {"a line break in the placement", "4k3/8/8/8\n/8/8/8/4K3 w - - 0 1"},
    {"a piece beyond the h-file", "4k3/8/8/8/8/8/8/4K3N w - - 0 1"},
    {"a digit beyond the h-file", "4k3/8/8/8/8/8/8/4K31 w - - 0 1"},
    {"a piece after a long digit run", "4k3/8/8/8/8/8/8/K8k w - - 0 1"},
    {"no side letter", "4k3/8/8/8/8/8/8/4K3"},
    {"no side letter after spaces", "4k3/8/8/8/8/8/8/4K3   "},
    {"an unknown side letter", "4k3/8/8/8/8/8/8/4K3 x - - 0 1"},
    {"a dash for the side", "4k3/8/8/8/8/8/8/4K3 - w - 0 1"},
    {"q without the rook on a8", "4k2r/8/8/8/8/8/8/4K3 w kq - 0 1"},
    {"k without the rook on h8", "r3k3/8/8/8/8/8/8/4K3 w kq - 0 1"},
    {"a repeated castling letter", "r3k2r/8/8/8/8/8/8/R3K2R w KK - 0 1"},
    {"K without the king on e1", "4k3/8/8/8/8/8/8/R2K3R w K - 0 1"},
    {"Q with a black rook on a1", "4k3/8/8/8/8/8/8/r3K3 w Q - 0 1"},
    {"an unknown castling letter", "r3k2r/8/8/8/8/8/8/R3K2R w KQkx - 0 1"},
    {"castling letters run into the en-passant field", "r3k2r/8/8/8/8/8/8/R3K2R w KQkqe3 0 1"},
    {"a lone file at the end", "4k3/8/8/8/8/8/8/4K3 w - e"},
    {"white space after the file", "4k3/8/8/8/8/8/8/4K3 w - e 3 0 1"},
    {"a file beyond h", "4k3/8/8/8/8/8/8/4K3 w - i3 0 1"},
    {"a rank beyond 8", "4k3/8/8/8/8/8/8/4K3 w - e9 0 1"},
    {"the rank 0", "4k3/8/8/8/8/8/8/4K3 w - e0 0 1"},
    {"an upper-case file", "4k3/8/8/8/8/8/8/4K3 w - E3 0 1"},
};

class FenReject : public ::testing::TestWithParam<RejectCase> {};

// Compares all the fields SamePosition covers, not just the result, so a reader that stored part
// of a text before refusing it would fail here.
TEST_P(FenReject, LeavesThePositionAsItWas) {
    // A position unlike any default: en-passant square, counters, rights.
    CPosition position = PositionFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    // The double step sets the en-passant square. The counters are assigned after it because
    // making a move may change them.
    position.MakeMove(FindMove(position, "a2a4"));
    position.halfMoveClock = 7;
    position.fullMoveNumber = 23;
    // Guards the setup: without a square set here, a refused text that cleared it would go
    // unnoticed. a3 is 0 + 2 * 8 = 16.
    ASSERT_EQ(position.epSquare, Sq("a3"));
    const CPosition before(position);
    EXPECT_FALSE(position.SetFromFen(GetParam().text));
    EXPECT_TRUE(SamePosition(position, before));
}

INSTANTIATE_TEST_SUITE_P(Texts, FenReject, ::testing::ValuesIn(kRejectCases));

// The lengths are passed explicitly because a string built from a plain literal would stop at the
// first NUL. The first text is 19 characters of placement, a NUL, the w and the literal's own
// terminator, 22 in all. The second is 27 characters and the NUL, which here stands right after a
// valid castling letter.
TEST(FenTest, ANulCharacterIsNoWhiteSpace) {
    CPosition position;
    const CPosition before(position);
    EXPECT_FALSE(position.SetFromFen(std::string("4k3/8/8/8/8/8/8/4K3\0w", 22)));
    EXPECT_FALSE(position.SetFromFen(std::string("r3k2r/8/8/8/8/8/8/R3K2R w K\0", 28)));
    EXPECT_TRUE(SamePosition(position, before));
}

}  // namespace
