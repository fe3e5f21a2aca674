// Files that end in the middle of something: a string, a comment, a tag, a
// variation, a result, a move. The reader finishes what it can; only an open
// variation fails the load.
#include "robustness/hostile.h"

namespace {

struct TruncatedCase {
    const char* name;
    const char* pgn;
    std::vector<std::string> switches;
    std::string out;
    std::string err;
    int code;
};

void PrintTo(const TruncatedCase& c, std::ostream* os) { *os << c.name; }

class TruncatedInput : public ::testing::TestWithParam<TruncatedCase> {};

TEST_P(TruncatedInput, EndsCleanly) {
    const TruncatedCase& c = GetParam();
    ScratchDir dir;
    const RunResult r = RunOn(dir, "cut.pgn", c.pgn, c.switches);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.code, c.code);
}

const std::string kStart = std::string(kStartFen) + "\n";
const std::string kMissingParen2 = "Error loading PGN: Error: Line 2: Missing ')' after variation\n";

const TruncatedCase kCases[] = {
    // Tags: the pair ends with the input, and the game has no moves.
    {"InsideTagString", "[FEN \"8/8/8/8/8/8/8/K6k b - - 0 9", {"-l"}, "8/8/8/8/8/8/8/K6k b - - 0 9\n", "", 0},
    {"InsideTagEscape", "[Event \"x\\", {"-l"}, kStart, "", 0},
    {"AfterTagName", "[Event \"x\"]\n[Site", {"-l"}, kStart, "", 0},
    {"AfterOpeningBracket", "[Event \"x\"]\n[", {"-l"}, kStart, "", 0},
    {"AfterLastTagWithoutLineEnd", "[Event \"x\"]", {"-l"}, kStart, "", 0},
    // A brace comment on a tag line runs to the end of the input, over the
    // movetext.
    {"InsideCommentOnTagLine", "[Event \"x\"]\n[Site {x\n\n1. e4 *\n", {"-l"}, kStart, "", 0},
    // Movetext.
    {"InsideBraceComment", "[Event \"x\"]\n1. e4 e5 {never closed", {}, kStart + kAfterE4Fen + "\n", "", 0},
    {"InsideLineComment", "[Event \"x\"]\n1. e4 e5 ; no line end", {}, kStart + kAfterE4Fen + "\n", "", 0},
    {"InsideString",
     "[Event \"x\"]\n1. e4 \"abc",
     {},
     kStart,
     "Warning: Line 2: Invalid move: 1... \"abc\" -- game truncated\n",
     0},
    {"InsideMoveNumber", "[Event \"x\"]\n1. e4 e5 2", {}, kStart + kAfterE4Fen + "\n", "", 0},
    // "1-" is no result: the integer 1 and the move text "-".
    {"InsideResult",
     "[Event \"x\"]\n1. e4 1-",
     {},
     kStart,
     "Warning: Line 2: Invalid move: 1... \"-\" -- game truncated\n",
     0},
    {"AfterDollar",
     "[Event \"x\"]\n1. e4 $",
     {},
     kStart,
     "Warning: Line 2: Invalid move: 1... \"$\" -- game truncated\n",
     0},
    // "Nf" names the one knight move to the f-file.
    {"InsideMoveText",
     "[Event \"x\"]\n1. e4 e5 2. Nf",
     {"-l"},
     kStart + kAfterE4Fen +
         "\nrnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"
         "\nrnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2\n",
     "",
     0},
    // Variations: the end of the input stands where ")" should.
    {"InsideVariation", "[Event \"x\"]\n1. e4 (1. d4", {}, "", kMissingParen2, 4},
    {"InsideVariationAfterResult", "[Event \"x\"]\n1. e4 (1. d4 *", {}, "", kMissingParen2, 4},
    {"InsideCommentInNestedVariation",
     "[Event \"x\"]\n1. e4 (1. d4 (1. c4 {x\n",
     {},
     "",
     "Error loading PGN: Error: Line 3: Missing ')' after variation\n",
     4},
    {"InsideVariationOfSecondGame",
     "[Event \"x\"]\n1. e4 e5 *\n[Event \"y\"]\n1. e4 (",
     {},
     kStart + kAfterE4Fen + "\n",
     "Error loading PGN: Error: Line 4: Missing ')' after variation\n",
     4},
};

INSTANTIATE_TEST_SUITE_P(Robustness, TruncatedInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
