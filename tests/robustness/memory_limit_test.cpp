// Games too large for the memory the process may have: the binary runs with
// its address space limited (ulimit -v), and a game that does not fit fails
// to load as any other failing game does, with its own error, the games
// before it written and, with -k, the games after it read. Skipped under the
// sanitizers, whose shadow memory needs far more address space than any
// limit here.
#include <regex>

#include "robustness/hostile.h"

namespace {

// ThreadSanitizer, like the others, needs far more address space.
#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = kSanitized;
#endif
#else
constexpr bool kUnderSanitizer = kSanitized;
#endif

constexpr long kLimitKiB = 128 * 1024;

// A main line of `plies` moves, the knights going out and back, numbered as
// an exported game is, ten moves to a line: some 8 bytes a move, and some
// five times as many in the tree that would hold it.
std::string ShuffleMovetext(int plies) {
    static const char* const kShuffle[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    std::string text;
    text.reserve(static_cast<std::size_t>(plies) * 9);
    for (int p = 0; p < plies; ++p) {
        if (p % 2 == 0) text += std::to_string(p / 2 + 1) + ". ";
        text += kShuffle[p % 4];
        text += p % 20 == 19 ? '\n' : ' ';
    }
    return text;
}

const std::string kFirstGame = "[Event \"first\"]\n\n1. e4 *\n\n";
const std::string kLastGame = "\n[Event \"last\"]\n\n1. d4 *\n";
const std::string kFirstLines = std::string(kStartFen) + "\n";
const std::string kLastLines = std::string(kStartFen) + "\n";

// The error of a game too large, on a line from `first` to `last`.
::testing::AssertionResult IsTooLargeError(const std::string& err, int first, int last) {
    static const std::regex kPattern(
        "Error loading PGN: Error: Line ([0-9]+): Game too large for the memory available\n");
    std::smatch match;
    if (!std::regex_match(err, match, kPattern)) return ::testing::AssertionFailure() << "standard error: " << err;
    const int line = std::stoi(match[1].str());
    if (line < first || line > last)
        return ::testing::AssertionFailure() << "line " << line << ", not in " << first << ".." << last;
    return ::testing::AssertionSuccess();
}

struct LimitedCase {
    const char* name;
    std::vector<std::string> switches;
    bool readsOn;  // the last game is read after the failure
};

void PrintTo(const LimitedCase& c, std::ostream* os) { *os << c.name; }

class MemoryLimit : public ::testing::TestWithParam<LimitedCase> {};

// Four million moves need some 160 MB of tree: more than the whole process
// may have.
TEST_P(MemoryLimit, GameTooLargeFailsToLoadCleanly) {
    if (kUnderSanitizer) GTEST_SKIP() << "the sanitizers need more address space than the limit";
    const LimitedCase& c = GetParam();
    const std::string huge = "[Event \"huge\"]\n\n" + ShuffleMovetext(4000000) + "*\n";
    const int hugeFirst = 1 + static_cast<int>(std::count(kFirstGame.begin(), kFirstGame.end(), '\n'));
    const int hugeLast = hugeFirst + static_cast<int>(std::count(huge.begin(), huge.end(), '\n'));
    ScratchDir dir;
    dir.Write("huge.pgn", kFirstGame + huge + kLastGame);
    RunSetup setup;
    setup.dir = dir.Path();
    setup.addressSpaceKiB = kLimitKiB;
    std::vector<std::string> args{"huge.pgn"};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    const RunResult r = RunMovetrace(args, setup);
    EXPECT_EQ(r.out, c.readsOn ? kFirstLines + kLastLines : kFirstLines);
    EXPECT_TRUE(IsTooLargeError(r.err, hugeFirst, hugeLast));
    EXPECT_EQ(r.code, 4);
}

INSTANTIATE_TEST_SUITE_P(Robustness, MemoryLimit,
                         ::testing::Values(LimitedCase{"Alone", {}, false}, LimitedCase{"KeepGoing", {"-k"}, true},
                                           LimitedCase{"TwoThreads", {"-j2"}, false},
                                           LimitedCase{"KeepGoingTwoThreads", {"-k", "-j2"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A game too large that a selection rejects: nothing of it is told, and the
// games after it are read, with -k or without, on threads too.
TEST(MemoryLimit, RejectedGameTooLargeIsPassedOver) {
    if (kUnderSanitizer) GTEST_SKIP() << "the sanitizers need more address space than the limit";
    const std::string huge = "[Event \"huge\"]\n[Result \"1-0\"]\n\n" + ShuffleMovetext(4000000) + "1-0\n";
    ScratchDir dir;
    dir.Write("huge.pgn", kFirstGame + huge + kLastGame);
    RunSetup setup;
    setup.dir = dir.Path();
    setup.addressSpaceKiB = kLimitKiB;
    for (const std::vector<std::string>& switches : std::vector<std::vector<std::string>>{{}, {"-k"}, {"-j2"}}) {
        SCOPED_TRACE(testing::PrintToString(switches));
        std::vector<std::string> args{"huge.pgn", "--result=*"};
        args.insert(args.end(), switches.begin(), switches.end());
        const RunResult r = RunMovetrace(args, setup);
        EXPECT_EQ(r.out, kFirstLines + kLastLines);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.code, 0);
    }
}

// Comments larger than the memory the process may have. In a game that
// loads, the comment is kept: the game fails as too large, from the line
// where memory ran out inside it. Where the reader only passes over the
// movetext (after an invalid move, or after a failed load with -k), the
// comment is read in constant memory.
struct CommentCase {
    const char* name;
    const char* game;  // the second game, % standing for the comment
    const char* err;   // nullptr: the error of a game too large
    std::string out;   // the lines of the second game
    int code;
};

void PrintTo(const CommentCase& c, std::ostream* os) { *os << c.name; }

class HugeComment : public ::testing::TestWithParam<CommentCase> {};

constexpr long kCommentLimitKiB = 64 * 1024;

TEST_P(HugeComment, IsReadWithinTheLimit) {
    if (kUnderSanitizer) GTEST_SKIP() << "the sanitizers need more address space than the limit";
    const CommentCase& c = GetParam();
    std::string game = c.game;
    game.replace(game.find('%'), 1, EveryByteExcept(std::size_t{96} << 20, "}"));
    ScratchDir dir;
    dir.Write("comment.pgn", kFirstGame + game + kLastGame);
    RunSetup setup;
    setup.dir = dir.Path();
    setup.addressSpaceKiB = kCommentLimitKiB;
    const RunResult r = RunMovetrace({"comment.pgn", "-k"}, setup);
    EXPECT_EQ(r.out, kFirstLines + c.out + kLastLines);
    if (c.err == nullptr) {
        const int first = 1 + static_cast<int>(std::count(kFirstGame.begin(), kFirstGame.end(), '\n'));
        const int last = first + static_cast<int>(std::count(game.begin(), game.end(), '\n'));
        EXPECT_TRUE(IsTooLargeError(r.err, first, last));
    } else {
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(r.code, c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Robustness, HugeComment,
    ::testing::Values(CommentCase{"InAGameThatLoads", "[Event \"c\"]\n\n1. e4 {%} e5 *\n", nullptr, "", 4},
                      // The game is cut short at Zz9; the rest, up to its
                      // result, is passed over.
                      CommentCase{"AfterAnInvalidMove", "[Event \"c\"]\n\n1. e4 e5 Zz9 {%} *\n",
                                  "Warning: Line 7: Invalid move: 2. \"Zz9\" -- game truncated\n",
                                  std::string(kStartFen) + "\n" + kAfterE4Fen + "\n", 0},
                      CommentCase{"AfterAFailedLoad", "[Event \"c\"]\n[FEN \"?\"]\n\n1. e4 {%} e5 *\n",
                                  "Error loading PGN: Error: Line 8: Invalid start position\n", "", 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
