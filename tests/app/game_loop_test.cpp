// The game loop on inputs whose reading fails part way: the games read before
// the failure keep their lines, the game being read is not exported, and the
// run ends with the read error and exit code 3. And the failed loads that it
// tells of: on the line that their messages name.
#include "app/game_loop.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/export_options.h"
#include "app/run_decider.h"
#include "app/test_sources.h"
#include "pgn/parser.h"
#include "platform/byte_source.h"
#include "platform/console.h"
#include "test_support/captured_output.h"
#include "test_support/memory_source.h"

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

INSTANTIATE_TEST_SUITE_P(Chunks, ReadFailureTest,
                         ::testing::Values(std::size_t{1}, std::size_t{7}, std::size_t{1} << 20),
                         [](const auto& info) { return "Chunk" + std::to_string(info.param); });

// Takes down the line of each failed load, and reads on as with -k.
class FailureLines : public CRunEvents {
public:
    bool GameStarts(std::optional<std::int64_t>) override { return true; }
    bool LoadFailed(const FailedLoad& failure) override {
        lines.push_back(failure.line);
        return true;
    }
    bool GameWritten(bool) override { return true; }
    void ReadFailed() override {}
    void InputEnded() override {}
    void EndedUnclosed() override {}
    std::optional<std::int64_t> GameNumber() const override { return std::nullopt; }

    std::vector<int> lines;
};

// The line numbers of the messages of failed loads, in order.
std::vector<int> MessageLines(const CCapturedOutput& output) {
    const std::string head = "Error loading PGN: Error: Line ";
    std::vector<int> lines;
    for (const CapturedMessage& message : output.messages)
        if (message.text.starts_with(head)) lines.push_back(std::stoi(message.text.substr(head.size())));
    return lines;
}

// Every way a load fails, alone and in one input, and after line ends of
// every kind: the failure comes with the line that its message names.
TEST(GameLoopTest, AFailedLoadIsToldWithTheLineOfItsMessage) {
    const std::string tooDeep =
        "[Event \"deep\"]\n\n1. e4 " + std::string(CPgnParser::kMaxVariationDepth + 1, '(') + "\n";
    const std::string failures[] = {
        "1. e4 *\n",                                                    // no tag section
        "\n\n[Event \"x\"]\n[FEN \"8/8/8/8\"]\n\n\n1. e4 *\n",          // a FEN that the rules refuse
        "[Event \"x\"]\n\n1. e4 (1. d4\n\n[Event \"y\"]\n\n1. e4 *\n",  // a variation left open
        "[Event \"x\"]\n\n1. e4 *\n\n{a comment\nover\nlines",          // the end inside a comment
        tooDeep,
    };
    std::string all;
    for (const std::string& failure : failures) all += failure + "\n";
    std::string crlf;
    for (const char c : all) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::vector<std::string> inputs(std::begin(failures), std::end(failures));
    inputs.push_back(all);
    inputs.push_back(crlf);
    ExportOptions options;
    options.keepGoing = true;
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.substr(0, 60));
        CMemorySource source(input, 7);
        CCapturedOutput output;
        CConsole console(output);
        FailureLines told;
        RunGamesFrom(&source, 0, 1, &options, console, told);
        EXPECT_FALSE(told.lines.empty());
        EXPECT_EQ(told.lines, MessageLines(output));
    }
}

}  // namespace
