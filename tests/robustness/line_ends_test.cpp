// Line ends of every kind, mixed: a carriage return alone, a line feed alone
// and the pair all end a tag pair, but only line feeds count lines.
#include "robustness/hostile.h"

namespace {

// The FEN tag stands on a line ended by a carriage return alone; if that did
// not end the Event pair, the FEN tag would be part of its value and the game
// would start from the standard position.
TEST(LineEnds, MixedInOneFile) {
    const std::string pgn =
        "[Event \"x\"]\r[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n[Round \"z\"]\r\n\r\n"
        "1. Kd2 Kd7\r2. Ke3 ; to the carriage return\r Ke6\n3. Kz9 *";
    ScratchDir dir;
    const RunResult r = RunOn(dir, "mixed.pgn", pgn);
    EXPECT_EQ(r.out,
              "4k3/8/8/8/8/8/8/4K3 w - - 0 1\n"
              "4k3/8/8/8/8/8/3K4/8 b - - 1 1\n"
              "8/3k4/8/8/8/8/3K4/8 w - - 2 2\n"
              "8/3k4/8/8/8/4K3/8/8 b - - 3 2\n");
    EXPECT_EQ(r.err, "Warning: Line 5: Invalid move: 3. \"Kz9\" -- game truncated\n");
    EXPECT_EQ(r.code, 0);
}

struct LineCountCase {
    const char* name;
    const char* pgn;
    const char* err;
    int code;
};

void PrintTo(const LineCountCase& c, std::ostream* os) { *os << c.name; }

class LineCount : public ::testing::TestWithParam<LineCountCase> {};

TEST_P(LineCount, MessagesNameTheLineOfLineFeeds) {
    const LineCountCase& c = GetParam();
    ScratchDir dir;
    const RunResult r = RunOn(dir, "lines.pgn", c.pgn);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.code, c.code);
}

const LineCountCase kLineCountCases[] = {
    {"CarriageReturnsOnly", "[Event \"x\"]\r\r1. e4 e5\r2. Nf3 Zz9\r",
     "Warning: Line 1: Invalid move: 2... \"Zz9\" -- game truncated\n"
     "Warning: Line 1: The input ends before the game's result\n",
     0},
    {"CarriageReturnsOnlyAtTheEnd", "[Event \"x\"]\r1. e4 (1. d4\r\r",
     "Error loading PGN: Error: Line 1: Missing ')' after variation\n", 4},
    {"CarriageReturnLineFeed", "[Event \"x\"]\r\n\r\n1. e4 e5\r\n2. Nf3 Zz9\r\n",
     "Warning: Line 4: Invalid move: 2... \"Zz9\" -- game truncated\n"
     "Warning: Line 5: The input ends before the game's result\n",
     0},
    {"LineFeedCarriageReturn", "[Event \"x\"]\n\r[Site \"y\"]\n\r\n\r1. e4 Zz9",
     "Warning: Line 4: Invalid move: 1... \"Zz9\" -- game truncated\n"
     "Warning: Line 4: The input ends before the game's result\n",
     0},
    {"SecondGameAfterCarriageReturns", "[Event \"x\"]\r1. e4 *\r\r[Event \"y\"]\r\n1. Zz9 *",
     "Warning: Line 2: Invalid move: 1. \"Zz9\" -- game truncated\n", 0},
};

INSTANTIATE_TEST_SUITE_P(Robustness, LineCount, ::testing::ValuesIn(kLineCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A semicolon comment after a tag pair takes the line end that closes it. A
// carriage return and line feed leave the line feed to end the pair; a lone
// carriage return or line feed is taken, and the next tag line joins the
// pair's value.
struct CommentEndCase {
    const char* name;
    const char* lineEnd;
    const char* out;
};

void PrintTo(const CommentEndCase& c, std::ostream* os) { *os << c.name; }

class TagComment : public ::testing::TestWithParam<CommentEndCase> {};

TEST_P(TagComment, EndsThePairOnlyBeforeALineFeedLeftOver) {
    const CommentEndCase& c = GetParam();
    const std::string pgn = std::string("[Event \"x\"] ; note") + c.lineEnd +
                            "[FEN \"4k3/8/8/8/8/8/8/4K3 b - - 0 1\"]" + c.lineEnd + c.lineEnd + "*" + c.lineEnd;
    ScratchDir dir;
    const RunResult r = RunOn(dir, "comment.pgn", pgn, {"-l"});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

const CommentEndCase kCommentEndCases[] = {
    {"CarriageReturnLineFeed", "\r\n", "4k3/8/8/8/8/8/8/4K3 b - - 0 1\n"},
    {"CarriageReturn", "\r", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"},
    {"LineFeed", "\n", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"},
};

INSTANTIATE_TEST_SUITE_P(Robustness, TagComment, ::testing::ValuesIn(kCommentEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
