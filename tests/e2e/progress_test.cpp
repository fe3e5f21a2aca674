// The progress line on a terminal and the summary that replaces it, with
// standard error on a pseudo-terminal (terminal_run.h) and the input coming
// slowly through a pipe: the line's form, and the screen after the erasures,
// which must hold exactly the messages of the same run without a terminal,
// then the summary. Where a piece of input must meet a line on the screen,
// it waits until one stands there: nothing depends on the machine's speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "e2e_support.h"
#include "platform/compression.h"
#include "platform/progress_line.h"
#include "platform/progress_text.h"
#include "progress_support.h"
#include "terminal_run.h"
#include "test_support/compressor.h"

namespace {

TEST(ProgressLine, FormsOfItsTexts) {
    EXPECT_TRUE(IsLineOfAPipe("movetrace: 1.21 GB, 1,234,567 games, 98.2 M positions, 412 MB/s, 0:42 elapsed"));
    EXPECT_TRUE(IsLineOfAPipe("movetrace: 512 B, 1 game, 1 position, 9.2 kB/s, 1:02:03 elapsed"));
    EXPECT_FALSE(IsLineOfAPipe("movetrace: 1.21 GB, 1,234,567 games, 98.2 M positions, 412 MB/s"));
    EXPECT_FALSE(IsLineOfAPipe("movetrace: 1.2 GB, 1,234,567 games, 98.2 M positions, 412 MB/s, 0:42 elapsed"));
    EXPECT_FALSE(IsLineOfAPipe("movetrace: 1.21 GB, 1,234,567 games, 98.2 M positions, 412.1 MB/s, 0:42 elapsed"));
    EXPECT_FALSE(IsLineOfAPipe("movetrace: 1.21 GB, 1234567 games, 98.2 M positions, 412 MB/s, 0:42 elapsed"));
    EXPECT_TRUE(
        IsLineOfAFile("movetrace: 1.21 GB of 3.87 GB (31%), 1,234,567 games, 98.2 M positions, 412 MB/s, "
                      "0:06 left"));
    EXPECT_TRUE(IsLineOfAFile("movetrace: 0 B of 3.87 GB (0%), 0 games, 0 positions, 0 B/s, 0:01 elapsed"));
    EXPECT_FALSE(IsLineOfAFile("movetrace: 0 B of 3.87 GB (0%), 0 games, 0 positions, 0 B/s"));
    EXPECT_FALSE(IsLineOfAFile("movetrace: 1.21 GB, 1,234,567 games, 98.2 M positions, 412 MB/s, 0:06 left"));
    EXPECT_TRUE(IsSummary("movetrace: 7 games, 238 positions in 0:02 (7.28 kB, 3.6 kB/s); 1 game cut short", "7 games",
                          "238 positions", "", "; 1 game cut short"));
    EXPECT_FALSE(IsSummary("movetrace: 7 games, 238 positions in 0:02 (7.28 kB, 3.6 kB/s)", "6 games", "", "", ""));

    using Kinds = std::vector<std::string>;
    EXPECT_EQ(FigureKinds("movetrace: 31%, 1,234,567 games, 0:06 left"), (Kinds{"percentage", "games", "left"}));
    EXPECT_EQ(FigureKinds("movetrace: 1.21 GB, 12 of 34 games selected, 0:4"), (Kinds{"size", "games", "?"}));
    EXPECT_TRUE(GaveWayInOrder({"amount", "games", "positions", "rate", "left"}));
    EXPECT_TRUE(GaveWayInOrder({"percentage", "games", "positions", "rate", "left"}));
    EXPECT_TRUE(GaveWayInOrder({"percentage", "games", "rate", "left"}));
    EXPECT_TRUE(GaveWayInOrder({"size", "games", "elapsed"}));
    EXPECT_TRUE(GaveWayInOrder({"size"}));
    EXPECT_FALSE(GaveWayInOrder({"amount", "games", "rate", "left"}));
    EXPECT_FALSE(GaveWayInOrder({"percentage", "games", "positions", "left"}));
    EXPECT_FALSE(GaveWayInOrder({"size", "games", "positions"}));
    EXPECT_FALSE(GaveWayInOrder({"percentage", "?"}));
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
    for (const std::string& line : lines) EXPECT_TRUE(IsLineOfAPipe(line)) << line;
    std::string unexpected;
    const std::vector<std::string> rows = Rows(Screen(run.terminal, &unexpected));
    EXPECT_EQ(unexpected, "");
    ASSERT_EQ(rows.size(), 1u) << run.terminal;
    EXPECT_TRUE(IsSummary(rows[0], "25 games", FormatPositions(Lines(plain.out)),
                          FormatSize(static_cast<std::int64_t>(Joined(setup.feed).size())), ""))
        << rows[0];
}

// A file has a known size: the line says how much of it is read, and the
// time left once the rate is steady. Its output goes into a pipe read slowly
// (which shows the line only when asked), which holds the run up.
TEST(ProgressLine, OfAFileShowsThePartReadAndTheTimeLeft) {
    const ScratchDir scratch;
    const std::string input = Repeat(kGame, 400);
    scratch.Write("games.pgn", input);
    TerminalSetup setup;
    setup.args = {"games.pgn", "--progress"};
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
        EXPECT_TRUE(IsLineOfAFile(line)) << line;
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
    bool readsAll = true;                     // the run reads all of its input
    bool closesOutput = false;                // standard output is a pipe closed once the line stands
    bool sigpipeIgnored = false;              // the run starts with SIGPIPE ignored
    Compression format = Compression::kNone;  // the feed is compressed so
};

// The feed compressed as one gzip member, cut in two pieces.
std::vector<std::string> Gzipped(const std::string& text) {
    const std::string bytes = Compress(Compression::kGzip, text);
    return {bytes.substr(0, bytes.size() / 2), bytes.substr(bytes.size() / 2)};
}

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

// Games, a game cut short and a failed load that meet a shown line, then
// games that see it drawn again.
const std::vector<std::string> kMessagesAmid = {kGame, kGame, kGame, kCutShort + kNoHeaders, kGame, kGame, kGame};
// Games, then a failed load that ends the run, with a line on the screen.
const std::vector<std::string> kEndAtFailure = {kGame, kGame, kGame, kNoHeaders + kGame};

const ScreenCase kScreenCases[] = {
    {"KeepGoing", {"-", "-k"}, kMessagesAmid, {3, 4}, 4, 7, "; 1 game failed to load, 1 cut short"},
    {"KeepGoingThreads", {"-", "-k", "-j2"}, kMessagesAmid, {3, 4}, 4, 7, "; 1 game failed to load, 1 cut short"},
    {"EveryOutputSwitch",
     {"-", "-e", "-v", "-l", "-g", "-b", "-k"},
     kMessagesAmid,
     {3, 4},
     4,
     7,
     "; 1 game failed to load, 1 cut short"},
    {"WhiteToMoveThreads",
     {"-", "-w", "-k", "-j3"},
     kMessagesAmid,
     {3, 4},
     4,
     7,
     "; 1 game failed to load, 1 cut short"},
    {"FailedLoadEndsTheRun", {"-"}, kEndAtFailure, {3}, 4, 3, "; 1 game failed to load"},
    {"FailedLoadEndsTheRunThreads", {"-", "-j2"}, kEndAtFailure, {3}, 4, 3, "; 1 game failed to load"},
    {"CutShortOnly", {"-"}, {kGame, kCutShort, kGame}, {1, 2}, 0, 3, "; 1 game cut short"},
    // The hint for a compressed input comes before the summary; the line
    // stands while the first bytes are waited for.
    {"CompressedInput",
     {"-"},
     {"PK\x03", std::string("\x04\0\0\0\0junk\n", 10)},
     {1},
     4,
     0,
     "; 1 game failed to load",
     "",
     false},
    // Compressed input is read as it stands: the size is that of the bytes
    // read, the compressed ones.
    {"GzipInput", {"-", "-j2"}, Gzipped(Repeat(kGame, 30)), {1}, 0, 30, "", "", true, false, false, Compression::kGzip},
    // "Error writing output" comes before the summary.
    // (/dev/full, like a pipe, shows the line only when asked.)
    {"OutputFails", {"-", "--progress"}, {kGame, Repeat(kGame, 60)}, {1}, 5, -1, "", "/dev/full", false},
    {"OutputFailsThreads", {"-", "-j2", "--progress"}, {kGame, Repeat(kGame, 60)}, {1}, 5, -1, "", "/dev/full", false},
    // A reader that closes the pipe ends the run by SIGPIPE, as without a
    // terminal, once the summary is written.
    {"OutputClosed", {"-", "--progress"}, {kGame, Repeat(kGame, 200)}, {1}, 128 + SIGPIPE, -1, "", "", false, true},
    {"OutputClosedThreads",
     {"-", "-j2", "--progress"},
     {kGame, Repeat(kGame, 200)},
     {1},
     128 + SIGPIPE,
     -1,
     "",
     "",
     false,
     true},
    // With SIGPIPE ignored from the start the run ends quietly with 0.
    {"OutputClosedSignalIgnored",
     {"-", "--progress"},
     {kGame, Repeat(kGame, 200)},
     {1},
     0,
     -1,
     "",
     "",
     false,
     true,
     true},
};

class ProgressScreen : public ::testing::TestWithParam<ScreenCase> {};

// What stays on the screen is what the run writes without a terminal, then
// the summary: every erasure went before a message, and the summary replaced
// the line after the last message.
TEST_P(ProgressScreen, HoldsTheMessagesThenTheSummary) {
    const ScreenCase& c = GetParam();
    if (c.format != Compression::kNone && (!BuiltInCompressions().Has(c.format) || !CanCompress(c.format)))
        GTEST_SKIP() << "this build does not read " << CompressionName(c.format) << " input";
    TerminalSetup setup;
    setup.args = c.args;
    setup.feed = c.feed;
    setup.holdBefore = c.holdBefore;
    setup.stdoutPath = c.stdoutPath;
    setup.sigpipeIgnored = c.sigpipeIgnored;
    if (c.closesOutput) {
        setup.drainBytes = 65536;
        setup.closeOutputOnLine = true;
    }
    const TerminalResult run = RunOnTerminal(setup);
    setup.drainBytes = 0;
    const RunResult plain = RunWithoutTerminal(setup);
    EXPECT_EQ(run.code, c.code);
    if (!c.closesOutput) {
        EXPECT_EQ(plain.code, c.code);
        EXPECT_EQ(run.out, plain.out);
    }
    for (const std::string& line : DrawnLines(run.terminal)) EXPECT_TRUE(IsLineOfAPipe(line)) << line;

    std::string unexpected;
    const std::string screen = Screen(run.terminal, &unexpected);
    EXPECT_EQ(unexpected, "");
    ASSERT_GE(screen.size(), plain.err.size() + 1) << screen;
    EXPECT_EQ(screen.substr(0, plain.err.size()), plain.err);
    const std::string summary = screen.substr(plain.err.size());
    ASSERT_EQ(summary.back(), '\n');
    const std::string games = c.games < 0 ? "" : FormatCount(c.games) + (c.games == 1 ? " game" : " games");
    const std::string positions = c.games < 0 ? "" : FormatPositions(Lines(plain.out));
    const std::string size = !c.readsAll ? "" : FormatSize(static_cast<std::int64_t>(Joined(c.feed).size()));
    EXPECT_TRUE(IsSummary(summary.substr(0, summary.size() - 1), games, positions, size, c.tail)) << summary;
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

// A run that selects games shows those selected of those read, in the line
// and in the summary, on one thread and on several.
TEST(ProgressLine, ASelectionShowsTheGamesSelectedOfThoseRead) {
    const std::string rejected = "[Event \"rejected\"]\n[Result \"0-1\"]\n\n1. d4 Qz9 2. c4 0-1\n\n";
    for (const char* threads : {"-j1", "-j2"}) {
        SCOPED_TRACE(threads);
        TerminalSetup setup;
        setup.args = {"-", "--result=1-0", threads};
        setup.feed = std::vector<std::string>(25, kGame + rejected);
        const TerminalResult run = RunOnTerminal(setup);
        const RunResult plain = RunWithoutTerminal(setup);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.out, plain.out);
        EXPECT_EQ(plain.out, RunMovetrace({"-"},
                                          [&] {
                                              RunSetup games;
                                              games.stdinFromPipe = true;
                                              games.stdinData = Repeat(kGame, 25);
                                              return games;
                                          }())
                                 .out);
        const std::vector<std::string> lines = DrawnLines(run.terminal);
        ASSERT_FALSE(lines.empty()) << run.terminal;
        for (const std::string& line : lines) {
            FormReader reader(line);
            reader.Text("movetrace: ").Size().Text(", ").SelectedGames().Text(", ").Positions().Text(", ").Rate();
            reader.Text(", ").Time().Text(" elapsed");
            EXPECT_TRUE(reader.Done()) << line;
        }
        std::string unexpected;
        const std::vector<std::string> rows = Rows(Screen(run.terminal, &unexpected));
        EXPECT_EQ(unexpected, "");
        ASSERT_EQ(rows.size(), 1u) << run.terminal;
        EXPECT_TRUE(IsSummary(rows[0], "25 of 50 games selected", FormatPositions(Lines(plain.out)),
                              FormatSize(static_cast<std::int64_t>(Joined(setup.feed).size())), ""))
            << rows[0];
    }
}

// A run that writes each position once counts the distinct positions kept,
// and its summary shows them, on one thread and on several.
TEST(ProgressLine, EachPositionOnceShowsTheDistinctPositions) {
    for (const char* threads : {"-j1", "-j2"}) {
        SCOPED_TRACE(threads);
        TerminalSetup setup;
        setup.args = {"-", "--unique", threads};
        setup.feed = std::vector<std::string>(25, kGame);
        const TerminalResult run = RunOnTerminal(setup);
        const RunResult plain = RunWithoutTerminal(setup);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.out, plain.out);
        std::string unexpected;
        const std::vector<std::string> rows = Rows(Screen(run.terminal, &unexpected));
        EXPECT_EQ(unexpected, "");
        ASSERT_EQ(rows.size(), 1u) << run.terminal;
        // The lines of one game: the others repeat them.
        const std::int64_t distinct = Lines(plain.out);
        EXPECT_EQ(Lines(RunWithoutTerminal([&] {
                            TerminalSetup one = setup;
                            one.args = {"-"};
                            one.feed = {kGame};
                            return one;
                        }())
                            .out),
                  distinct);
        EXPECT_TRUE(IsSummary(rows[0], "25 games", std::to_string(distinct) + " distinct positions",
                              FormatSize(static_cast<std::int64_t>(Joined(setup.feed).size())), ""))
            << rows[0];
    }
}

}  // namespace
