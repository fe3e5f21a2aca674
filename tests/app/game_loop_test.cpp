// The game loop on inputs whose reading fails part way: the games read before
// the failure keep their lines, the game being read is not exported, and the
// run ends with the read error and exit code 3.
#include "app/game_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "app/export_options.h"
#include "platform/byte_source.h"
#include "platform/console.h"
#include "app/test_sources.h"

namespace {

struct LoopResult {
    int code;
    std::string out, err;
};

LoopResult RunOn(CByteSource& input, const ExportOptions& options) {
    CapturedStream out, err;
    int code;
    {
        CConsole console(out.Fd(), err.Fd());
        CRunDecider decider(RunRules(options, false), console);
        code = RunGames(&input, &options, console, decider);
        console.Flush();
    }
    return {code, out.Text(), err.Text()};
}

const char kFirstGame[] = "[Event \"x\"]\n\n1. e4 (1. d4 d5) 1... e5 2. Nf3 *\n\n";
const char kFirstGameLines[] =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\n"
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2\n";

class ReadFailureTest : public ::testing::TestWithParam<std::size_t> {};

// The second game breaks off in its movetext: what was read of it would
// load as a shorter game, but it is not the file's game and is not shown.
TEST_P(ReadFailureTest, InsideTheSecondGame) {
    FailingSource input(std::string(kFirstGame) + "[Event \"y\"]\n\n1. d4 d5 2. c4", GetParam(), "Input/output error");
    const LoopResult r = RunOn(input, ExportOptions{});
    EXPECT_EQ(r.out, kFirstGameLines);
    EXPECT_EQ(r.err, "Error reading file: Input/output error\n");
    EXPECT_EQ(r.code, 3);
}

// Between two games: the failure is found while looking for the next one.
TEST_P(ReadFailureTest, AfterTheFirstGame) {
    FailingSource input(kFirstGame, GetParam(), "Input/output error");
    const LoopResult r = RunOn(input, ExportOptions{});
    EXPECT_EQ(r.out, kFirstGameLines);
    EXPECT_EQ(r.err, "Error reading file: Input/output error\n");
    EXPECT_EQ(r.code, 3);
}

// With -s the loop ends after the first game and never meets the failure.
TEST_P(ReadFailureTest, SingleGameEndsFirst) {
    FailingSource input(kFirstGame, GetParam(), "Input/output error");
    ExportOptions options;
    options.allGames = false;
    const LoopResult r = RunOn(input, options);
    EXPECT_EQ(r.out, kFirstGameLines);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

INSTANTIATE_TEST_SUITE_P(Chunks, ReadFailureTest, ::testing::Values(std::size_t{1}, std::size_t{7}, std::size_t{1} << 20),
                         [](const auto& info) { return "Chunk" + std::to_string(info.param); });

}  // namespace
