// The progress line on a terminal and the summary that replaces it, with
// standard error on a pseudo-terminal (terminal_run.h) and the input coming
// slowly through a pipe: the line's form, and the screen after the erasures,
// which must hold exactly the messages of the same run without a terminal,
// then the summary. Where a piece of input must meet a line on the screen,
// it waits until one stands there: nothing depends on the machine's speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "platform/progress_line.h"
#include "terminal_run.h"

namespace {

const std::string kGame = ReadFile(std::string(MOVETRACE_SOURCE_DIR) + "/samples/opera.pgn") + "\n";
const std::string kCutShort = "[Event \"cut\"]\n\n1. e4 e5 2. Qz9 Nf6 1-0\n\n";
const std::string kNoHeaders = "1. d4 d5 *\n\n";

// The forms of the figures (platform/progress_line.h).
const std::string kSize = R"((\d{1,3} B|\d\.\d\d [kMGTPE]B|\d\d\.\d [kMGTPE]B|\d{3} [kMGTPE]B))";
const std::string kRate = R"((\d{1,3} B|\d\.\d [kMGTPE]B|\d{2,3} [kMGTPE]B)/s)";
const std::string kCount = R"(\d{1,3}(,\d{3})*)";
const std::string kGames = kCount + " games?";
const std::string kPositions = "(" + kCount + R"( positions?|)" + kCount + R"(\.\d M positions))";
const std::string kTime = R"(\d+:\d\d(:\d\d)?)";
const std::regex kLineOfAPipe("movetrace: " + kSize + ", " + kGames + ", " + kPositions + ", " + kRate);
const std::regex kLineOfAFile("movetrace: " + kSize + " of " + kSize + R"( \(\d{1,3}%\), )" + kGames + ", " +
                              kPositions + ", " + kRate + "(, " + kTime + " left)?");

std::string Repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

std::string Joined(const std::vector<std::string>& pieces) {
    std::string all;
    for (const std::string& piece : pieces) all += piece;
    return all;
}

std::int64_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// The same run without a terminal: the whole input at once through a pipe.
RunResult RunWithoutTerminal(const TerminalSetup& setup) {
    RunSetup plain;
    plain.stdinFromPipe = true;
    plain.stdinData = Joined(setup.feed);
    if (!setup.stdoutPath.empty()) plain.stdoutPath = setup.stdoutPath;
    return RunMovetrace(setup.args, plain);
}

// The rows of the screen without the empty one after the last line feed.
std::vector<std::string> Rows(const std::string& screen) {
    std::vector<std::string> rows;
    std::size_t from = 0;
    for (std::size_t end; (end = screen.find('\n', from)) != std::string::npos; from = end + 1)
        rows.push_back(screen.substr(from, end - from));
    if (from < screen.size()) rows.push_back(screen.substr(from));
    return rows;
}

TEST(ProgressLine, OnAPipeShowsWhatIsReadWrittenAndHowFast) {
    TerminalSetup setup;
    setup.args = {"-"};
    setup.feed = std::vector<std::string>(25, kGame);
    const TerminalResult run = RunOnTerminal(setup);
    const RunResult plain = RunWithoutTerminal(setup);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, plain.out);
    const std::vector<std::string> lines = DrawnLines(run.terminal);
    ASSERT_FALSE(lines.empty()) << run.terminal;
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, kLineOfAPipe)) << line;
    std::string unexpected;
    const std::vector<std::string> rows = Rows(Screen(run.terminal, &unexpected));
    EXPECT_EQ(unexpected, "");
    ASSERT_EQ(rows.size(), 1u) << run.terminal;
    EXPECT_TRUE(std::regex_match(rows[0], std::regex("movetrace: 25 games, " + FormatPositions(Lines(plain.out)) +
                                                     " in " + kTime + R"( \()" +
                                                     FormatSize(static_cast<std::int64_t>(Joined(setup.feed).size())) +
                                                     ", " + kRate + R"(\))")))
        << rows[0];
}

// A file has a known size: the line says how much of it is read, and the
// time left. Its output goes into a pipe read slowly, which holds the run up.
TEST(ProgressLine, OfAFileShowsThePartReadAndTheTimeLeft) {
    const ScratchDir scratch;
    const std::string input = Repeat(kGame, 400);
    scratch.Write("games.pgn", input);
    TerminalSetup setup;
    setup.args = {"games.pgn"};
    setup.dir = scratch.Path();
    setup.drainBytes = 16384;
    setup.pause = std::chrono::milliseconds(40);
    const TerminalResult run = RunOnTerminal(setup);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, RunMovetrace({"games.pgn"}, scratch.Path()).out);
    const std::vector<std::string> lines = DrawnLines(run.terminal);
    ASSERT_FALSE(lines.empty()) << run.terminal;
    const std::string whole = " of " + FormatSize(static_cast<std::int64_t>(input.size())) + " (";
    int lastPercent = 0;
    for (const std::string& line : lines) {
        EXPECT_TRUE(std::regex_match(line, kLineOfAFile)) << line;
        EXPECT_NE(line.find(whole), std::string::npos) << line;
        const int percent = std::stoi(line.substr(line.find(whole) + whole.size()));
        EXPECT_GE(percent, lastPercent) << line;
        lastPercent = percent;
    }
    std::string unexpected;
    const std::vector<std::string> rows = Rows(Screen(run.terminal, &unexpected));
    EXPECT_EQ(unexpected, "");
    ASSERT_EQ(rows.size(), 1u) << run.terminal;
    EXPECT_EQ(rows[0].rfind("movetrace: 400 games, ", 0), 0u) << rows[0];
}

struct ScreenCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> feed;
    std::vector<std::size_t> holdBefore;
    int code;
    int games;         // written; -1: as many as the output took before it failed
    const char* tail;  // the summary's end, after the size and rate
    std::string stdoutPath = "";
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

// Games, a game cut short and a failed load that meet a shown line, then
// games that see it drawn again.
const std::vector<std::string> kMessagesAmid = {kGame, kGame, kGame, kCutShort + kNoHeaders, kGame, kGame, kGame};
// Games, then a failed load that ends the run, with a line on the screen.
const std::vector<std::string> kEndAtFailure = {kGame, kGame, kGame, kNoHeaders + kGame};

const ScreenCase kScreenCases[] = {
    {"KeepGoing", {"-", "-k"}, kMessagesAmid, {3, 4}, 4, 7, "; 1 game failed to load, 1 cut short"},
    {"KeepGoingThreads", {"-", "-k", "-j2"}, kMessagesAmid, {3, 4}, 4, 7, "; 1 game failed to load, 1 cut short"},
    {"EveryOutputSwitch", {"-", "-e", "-v", "-l", "-g", "-b", "-k"}, kMessagesAmid, {3, 4}, 4, 7,
     "; 1 game failed to load, 1 cut short"},
    {"WhiteToMoveThreads", {"-", "-w", "-k", "-j3"}, kMessagesAmid, {3, 4}, 4, 7, "; 1 game failed to load, 1 cut short"},
    {"FailedLoadEndsTheRun", {"-"}, kEndAtFailure, {3}, 4, 3, "; 1 game failed to load"},
    {"FailedLoadEndsTheRunThreads", {"-", "-j2"}, kEndAtFailure, {3}, 4, 3, "; 1 game failed to load"},
    {"CutShortOnly", {"-"}, {kGame, kCutShort, kGame}, {1, 2}, 0, 3, "; 1 game cut short"},
    // The hint for a compressed input comes before the summary; the line
    // stands while the first bytes are waited for.
    {"CompressedInput", {"-"}, {"\x1f\x8b\x08", std::string("\0\0\0\0\0junk\n", 10)}, {1}, 4, 0,
     "; 1 game failed to load"},
    // "Error writing output" comes before the summary.
    {"OutputFails", {"-"}, {kGame, Repeat(kGame, 60)}, {1}, 5, -1, "", "/dev/full"},
    {"OutputFailsThreads", {"-", "-j2"}, {kGame, Repeat(kGame, 60)}, {1}, 5, -1, "", "/dev/full"},
};

class ProgressScreen : public ::testing::TestWithParam<ScreenCase> {};

// What stays on the screen is what the run writes without a terminal, then
// the summary: every erasure went before a message, and the summary replaced
// the line after the last message.
TEST_P(ProgressScreen, HoldsTheMessagesThenTheSummary) {
    const ScreenCase& c = GetParam();
    TerminalSetup setup;
    setup.args = c.args;
    setup.feed = c.feed;
    setup.holdBefore = c.holdBefore;
    setup.stdoutPath = c.stdoutPath;
    const TerminalResult run = RunOnTerminal(setup);
    const RunResult plain = RunWithoutTerminal(setup);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(plain.code, c.code);
    EXPECT_EQ(run.out, plain.out);
    for (const std::string& line : DrawnLines(run.terminal))
        EXPECT_TRUE(std::regex_match(line, kLineOfAPipe)) << line;

    std::string unexpected;
    const std::string screen = Screen(run.terminal, &unexpected);
    EXPECT_EQ(unexpected, "");
    ASSERT_GE(screen.size(), plain.err.size() + 1) << screen;
    EXPECT_EQ(screen.substr(0, plain.err.size()), plain.err);
    const std::string summary = screen.substr(plain.err.size());
    const std::string games = c.games < 0 ? kGames : FormatCount(c.games) + (c.games == 1 ? " game" : " games");
    const std::string positions = c.games < 0 ? kPositions : FormatPositions(Lines(plain.out));
    EXPECT_TRUE(std::regex_match(summary, std::regex("movetrace: " + games + ", " + positions + " in " + kTime + R"( \()" +
                                                     kSize + ", " + kRate + R"(\))" + c.tail + "\n")))
        << summary;
}

INSTANTIATE_TEST_SUITE_P(Progress, ProgressScreen, ::testing::ValuesIn(kScreenCases),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

// The runs that show no line: every byte on the terminal is a message of the
// run, as without it, and no summary follows.
struct QuietCase {
    const char* name;
    bool background = false;
    std::string term = "xterm";
    bool stdoutOnTerminal = false;
    int pieces = 25;  // of a game each, a tenth of a second apart
};

void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

const QuietCase kQuietCases[] = {
    {"InTheBackground", true},
    {"OnADumbTerminal", false, "dumb"},
    {"WithOutputOnTheTerminalToo", false, "xterm", true},
    {"ShorterThanASecond", false, "xterm", false, 1},
};

class ProgressQuiet : public ::testing::TestWithParam<QuietCase> {};

TEST_P(ProgressQuiet, WritesOnlyTheRunsOwnBytes) {
    const QuietCase& c = GetParam();
    TerminalSetup setup;
    setup.args = {"-"};
    setup.feed = std::vector<std::string>(static_cast<std::size_t>(c.pieces), kGame);
    setup.feed.back() += kCutShort;  // a message at the end
    setup.background = c.background;
    setup.term = c.term;
    setup.stdoutOnTerminal = c.stdoutOnTerminal;
    const TerminalResult run = RunOnTerminal(setup);
    const RunResult plain = RunWithoutTerminal(setup);
    EXPECT_EQ(run.code, 0);
    std::string expected = c.stdoutOnTerminal ? plain.out : plain.err;
    // The terminal turns each line feed into a carriage return and a line feed.
    for (std::size_t at = expected.find('\n'); at != std::string::npos; at = expected.find('\n', at + 2))
        expected.insert(at, "\r");
    if (c.stdoutOnTerminal) {
        EXPECT_EQ(run.terminal.find("movetrace: "), std::string::npos);
        EXPECT_NE(run.terminal.find("Warning: "), std::string::npos);
    } else {
        EXPECT_EQ(run.terminal, expected);
        EXPECT_EQ(run.out, plain.out);
    }
}

INSTANTIATE_TEST_SUITE_P(Progress, ProgressQuiet, ::testing::ValuesIn(kQuietCases),
                         [](const ::testing::TestParamInfo<QuietCase>& info) { return info.param.name; });

// On a narrow terminal the line is cut so that it never wraps.
TEST(ProgressLine, FitsANarrowTerminal) {
    TerminalSetup setup;
    setup.args = {"-"};
    setup.feed = {kGame, kGame};
    setup.holdBefore = {1};
    setup.columns = 30;
    const TerminalResult run = RunOnTerminal(setup);
    EXPECT_EQ(run.code, 0);
    const std::vector<std::string> lines = DrawnLines(run.terminal);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 29u) << line;
}

}  // namespace
