// Files that end in the middle of something: a string, a comment, a tag, a
// variation, a result, a move. The reader finishes what it can; only an open
// variation fails the load. What the end cut off is told: a comment, tag
// pair or string left open makes the run end with 4 (what was read is
// written all the same), a game without its result only gets the warning.
// -k and -j change none of it.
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
    for (const char* more : {"", "-k", "-j2"}) {
        SCOPED_TRACE(more);
        std::vector<std::string> switches = c.switches;
        if (*more != '\0') switches.push_back(more);
        const RunResult r = RunOn(dir, "cut.pgn", c.pgn, switches);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.code, c.code);
    }
}

const std::string kStart = std::string(kStartFen) + "\n";
const std::string kMissingParen2 = "Error loading PGN: Error: Line 2: Missing ')' after variation\n";
const std::string kNoResult1 = "Warning: Line 1: The input ends before the game's result\n";
const std::string kNoResult2 = "Warning: Line 2: The input ends before the game's result\n";

std::string Unclosed(int line, const char* what, int opened) {
    return "Warning: Line " + std::to_string(line) + ": " + what + " opened on line " + std::to_string(opened) +
           " is not closed at the end of the input\n";
}

const TruncatedCase kCases[] = {
    // Tags: the pair ends with the input, and the game has no moves. A
    // string in the pair is the pair's value: the pair is what is cut off.
    {"InsideTagString",
     "[FEN \"8/8/8/8/8/8/8/K6k b - - 0 9",
     {"-l"},
     "8/8/8/8/8/8/8/K6k b - - 0 9\n",
     Unclosed(1, "Tag pair", 1),
     4},
    {"InsideTagEscape", "[Event \"x\\", {"-l"}, kStart, Unclosed(1, "Tag pair", 1), 4},
    {"AfterTagName", "[Event \"x\"]\n[Site", {"-l"}, kStart, Unclosed(2, "Tag pair", 2), 4},
    {"AfterOpeningBracket", "[Event \"x\"]\n[", {"-l"}, kStart, Unclosed(2, "Tag pair", 2), 4},
    {"AfterTagValue", "[Event \"x\"]\n\n[Site \"y\" ", {"-l"}, kStart, Unclosed(3, "Tag pair", 3), 4},
    // The pair is whole: only the result is missing.
    {"AfterLastTagWithoutLineEnd", "[Event \"x\"]", {"-l"}, kStart, kNoResult1, 0},
    // A brace comment on a tag line runs to the end of the input, over the
    // movetext.
    {"InsideCommentOnTagLine", "[Event \"x\"]\n[Site {x\n\n1. e4 *\n", {"-l"}, kStart, Unclosed(5, "Comment", 2), 4},
    // Movetext.
    {"InsideBraceComment",
     "[Event \"x\"]\n1. e4 e5 {never closed",
     {},
     kStart + kAfterE4Fen + "\n",
     Unclosed(2, "Comment", 2),
     4},
    // A stray "{" takes the games after it: they are not read, and that is
    // told.
    {"StrayBraceBeforeGames",
     "[Event \"x\"]\n1. e4 e5 { 2. Nf3 Nc6 *\n\n[Event \"y\"]\n1. d4 *\n\n[Event \"z\"]\n1. c4 *\n",
     {},
     kStart + kAfterE4Fen + "\n",
     Unclosed(9, "Comment", 2),
     4},
    {"InsideLineComment", "[Event \"x\"]\n1. e4 e5 ; no line end", {}, kStart + kAfterE4Fen + "\n", kNoResult2, 0},
    {"InsideString",
     "[Event \"x\"]\n1. e4 \"abc",
     {},
     kStart,
     "Warning: Line 2: Invalid move: 1... \"abc\" -- game truncated\n" + Unclosed(2, "String", 2),
     4},
    // A string that its line end closes leaves nothing open.
    {"StringOpenOnAnEarlierLine",
     "[Event \"x\"]\n1. e4 \"abc\n*\n",
     {},
     kStart,
     "Warning: Line 2: Invalid move: 1... \"abc\" -- game truncated\n",
     0},
    {"InsideMoveNumber", "[Event \"x\"]\n1. e4 e5 2", {}, kStart + kAfterE4Fen + "\n", kNoResult2, 0},
    // "1-" is no result: the integer 1 and the move text "-".
    {"InsideResult",
     "[Event \"x\"]\n1. e4 1-",
     {},
     kStart,
     "Warning: Line 2: Invalid move: 1... \"-\" -- game truncated\n" + kNoResult2,
     0},
    {"AfterDollar",
     "[Event \"x\"]\n1. e4 $",
     {},
     kStart,
     "Warning: Line 2: Invalid move: 1... \"$\" -- game truncated\n" + kNoResult2,
     0},
    // "Nf" names the one knight move to the f-file.
    {"InsideMoveText",
     "[Event \"x\"]\n1. e4 e5 2. Nf",
     {"-l"},
     kStart + kAfterE4Fen +
         "\nrnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"
         "\nrnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2\n",
     kNoResult2,
     0},
    // A game whose movetext ends where the next one's tags begin has no
    // result either, but nothing is cut off there.
    {"WithoutResultBeforeTheNextGame", "[Event \"x\"]\n1. e4\n[Event \"y\"]\n1. d4 *\n", {}, kStart + kStart, "", 0},
    // Variations: the end of the input stands where ")" should.
    {"InsideVariation", "[Event \"x\"]\n1. e4 (1. d4", {}, "", kMissingParen2, 4},
    {"InsideVariationAfterResult", "[Event \"x\"]\n1. e4 (1. d4 *", {}, "", kMissingParen2, 4},
    {"InsideCommentInNestedVariation",
     "[Event \"x\"]\n1. e4 (1. d4 (1. c4 {x\n",
     {},
     "",
     "Error loading PGN: Error: Line 3: Missing ')' after variation\n" + Unclosed(3, "Comment", 2),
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
