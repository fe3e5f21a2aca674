// Which runs show the progress line, and what it leaves on the terminal
// where others write too: standard output to a file, to /dev/null, to a
// pipe, to the terminal itself, with --progress and --no-progress; the line
// and the summary at 80 columns and fewer; a run stopped and sent to the
// background; a run ended by a signal. Standard error is a pseudo-terminal
// (terminal_run.h); what must meet a line on the screen waits until one
// stands there, and a run that must show none lasts past the line's first
// second by the pauses of its input alone: nothing depends on the machine's
// speed.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "platform/progress_text.h"
#include "progress_support.h"
#include "terminal_run.h"

namespace {

// The sanitizers catch SIGSEGV themselves, to report it: the run then has no
// handler of its own for it. ThreadSanitizer also runs a handler later than
// the signal comes, at a point of its own choosing, and a stop that the
// handler raises again is not always a stop there.
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif
constexpr bool kSanitizerCatchesFaults = kThreadSanitizer || MOVETRACE_SANITIZED;

// The bytes of a text as the terminal echoes them: each line feed after a
// carriage return.
std::string OnTheTerminal(std::string text) {
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.insert(at, "\r");
    return text;
}

enum class Output { kFile, kNull, kPipe };

struct RuleCase {
    const char* name;
    std::vector<std::string> args;
    Output output;
    bool shown;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

const RuleCase kRuleCases[] = {
    {"ToAFile", {"-"}, Output::kFile, true},
    {"ToDevNull", {"-"}, Output::kNull, true},
    {"ToAPipe", {"-"}, Output::kPipe, false},
    {"ToAPipeWithProgress", {"-", "--progress"}, Output::kPipe, true},
    {"ToAPipeWithProgressFirst", {"--progress", "-"}, Output::kPipe, true},
    {"ToAFileWithNoProgress", {"-", "--no-progress"}, Output::kFile, false},
    {"ToDevNullWithNoProgress", {"-", "--no-progress", "-j2"}, Output::kNull, false},
    // The later of the two counts.
    {"NoProgressThenProgress", {"-", "--no-progress", "--progress"}, Output::kPipe, true},
    {"ProgressThenNoProgress", {"-", "--progress", "--no-progress"}, Output::kFile, false},
};

class ProgressRule : public ::testing::TestWithParam<RuleCase> {};

// A run that shows the line leaves the run's messages then the summary on the
// screen; one that does not writes exactly the run's messages, byte for
// byte, as without a terminal.
TEST_P(ProgressRule, ShowsTheLineOnlyWhereItIsWanted) {
    const RuleCase& c = GetParam();
    TerminalSetup setup;
    setup.args = c.args;
    setup.feed = std::vector<std::string>(15, kGame);
    setup.feed.back() += kCutShort;  // a message at the end
    if (c.shown) setup.holdBefore = {setup.feed.size() - 1};
    if (c.output == Output::kNull) setup.stdoutPath = "/dev/null";
    if (c.output == Output::kPipe) setup.drainBytes = 65536;
    const TerminalResult run = RunOnTerminal(setup);
    setup.drainBytes = 0;
    const RunResult plain = RunWithoutTerminal(setup);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(plain.code, 0);
    EXPECT_EQ(run.out, plain.out);
    ASSERT_NE(plain.err, "");
    if (!c.shown) {
        EXPECT_EQ(run.terminal, OnTheTerminal(plain.err));
        return;
    }
    ASSERT_FALSE(DrawnLines(run.terminal).empty()) << run.terminal;
    std::string unexpected;
    const std::vector<std::string> rows = Rows(Screen(run.terminal, &unexpected));
    EXPECT_EQ(unexpected, "");
    ASSERT_EQ(rows.size(), 2u) << run.terminal;
    EXPECT_EQ(rows[0] + "\n", plain.err);
    EXPECT_TRUE(rows[1].starts_with("movetrace: 16 games, ")) << rows[1];
    EXPECT_TRUE(rows[1].ends_with("; 1 game cut short")) << rows[1];
}

INSTANTIATE_TEST_SUITE_P(Progress, ProgressRule, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

// With --progress and standard output on the same terminal, each write of
// position lines erases the line first, as a message does: the screen holds
// what the run shows there without the line, then the summary.
TEST(ProgressRule, WithOutputOnTheSameTerminalTheLinesStandWhole) {
    const std::vector<std::string> feed = {kGame, kGame, kCutShort + kNoHeaders, kGame, kGame};
    for (const char* threads : {"-j1", "-j2"}) {
        SCOPED_TRACE(threads);
        TerminalSetup setup;
        setup.args = {"-", "-k", threads, "--progress"};
        setup.feed = feed;
        setup.holdBefore = {2, 3};
        setup.stdoutOnTerminal = true;
        const TerminalResult run = RunOnTerminal(setup);
        setup.args.back() = "--no-progress";
        setup.holdBefore.clear();
        const TerminalResult without = RunOnTerminal(setup);
        EXPECT_EQ(run.code, 4);
        EXPECT_EQ(without.code, 4);
        EXPECT_EQ(without.terminal.find("movetrace: "), std::string::npos);
        ASSERT_FALSE(DrawnLines(run.terminal).empty()) << run.terminal;
        std::string unexpected;
        std::vector<std::string> rows = Rows(Screen(run.terminal, &unexpected));
        EXPECT_EQ(unexpected, "");
        ASSERT_FALSE(rows.empty());
        EXPECT_TRUE(IsSummary(rows.back(), "5 games", "", "", "; 1 game failed to load, 1 cut short")) << rows.back();
        rows.pop_back();
        EXPECT_EQ(rows, Rows(Screen(without.terminal, &unexpected)));
        EXPECT_EQ(unexpected, "");
    }
}

// At 80 columns and fewer, every line drawn is shorter than the terminal,
// of whole figures that gave way in the rule's order, and so is every row of
// the summary, which keeps the games and those lost.
TEST(ProgressRule, TheLineAndTheSummaryFitTheTerminal) {
    const ScratchDir scratch;
    scratch.Write("games.pgn", Repeat(kGame, 60) + kCutShort + Repeat(kGame, 3));
    for (const unsigned short columns : {80, 60, 40, 24}) {
        SCOPED_TRACE(std::to_string(columns) + " columns");
        for (const bool file : {true, false}) {
            if (file && (columns == 60 || columns == 24)) continue;
            SCOPED_TRACE(file ? "a file" : "a pipe");
            TerminalSetup setup;
            setup.dir = scratch.Path();
            setup.columns = columns;
            if (file) {
                // The output goes to a pipe read slowly, which holds the
                // run up for seconds.
                setup.args = {"games.pgn", "--progress"};
                setup.drainBytes = 2048;
            } else {
                setup.args = {"-"};
                setup.feed = {Repeat(kGame, 4), Repeat(kGame, 4), Repeat(kGame, 4) + kCutShort + Repeat(kGame, 3)};
                setup.holdBefore = {1, 2};
            }
            const TerminalResult run = RunOnTerminal(setup);
            EXPECT_EQ(run.code, 0);
            const std::vector<std::string> lines = DrawnLines(run.terminal);
            ASSERT_FALSE(lines.empty()) << run.terminal;
            for (const std::string& line : lines) {
                EXPECT_LT(line.size(), columns) << line;
                EXPECT_TRUE(GaveWayInOrder(FigureKinds(line))) << line;
                EXPECT_EQ(FigureKinds(line).front(), file ? "percentage" : "size") << line;
            }
            std::string unexpected;
            const std::vector<std::string> rows = Rows(Screen(run.terminal, &unexpected));
            EXPECT_EQ(unexpected, "");
            ASSERT_GE(rows.size(), 2u) << run.terminal;
            EXPECT_TRUE(rows[0].starts_with("Warning: ")) << rows[0];
            std::string summary;
            for (std::size_t i = 1; i < rows.size(); ++i) {
                EXPECT_LT(rows[i].size(), columns) << rows[i];
                summary += (i == 1 ? "" : " ") + rows[i];
            }
            EXPECT_TRUE(summary.starts_with(file ? "movetrace: 64 games" : "movetrace: 16 games")) << summary;
            EXPECT_TRUE(summary.ends_with("; 1 game cut short")) << summary;
        }
    }
}

// A run stopped (Ctrl-Z) and sent to the background ("bg") writes only its
// messages once the shell has the terminal back: no erasure, no line, no
// summary. Stopped by SIGTSTP, it erases its line first, so that none is
// left behind; SIGSTOP cannot be caught, and leaves it.
TEST(ProgressRule, SentToTheBackgroundItLeavesTheTerminalToTheShell) {
    for (const int stop : {SIGTSTP, SIGSTOP}) {
        SCOPED_TRACE(stop == SIGTSTP ? "SIGTSTP" : "SIGSTOP");
        if (stop == SIGTSTP && kThreadSanitizer) continue;
        TerminalSetup setup;
        setup.args = {"-"};
        setup.feed = {kGame, kGame, kCutShort + kGame, kCutShort};
        setup.holdBefore = {1};
        setup.holdForPrompt = {2};
        setup.stopOnLine = stop;
        const TerminalResult run = RunOnTerminal(setup);
        const RunResult plain = RunWithoutTerminal(setup);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.out, plain.out);
        const std::string prompt = OnTheTerminal(kShellPrompt);
        const std::size_t at = run.terminal.find(prompt);
        ASSERT_NE(at, std::string::npos) << run.terminal;
        const std::string before = run.terminal.substr(0, at);
        EXPECT_EQ(run.terminal.substr(at + prompt.size()), OnTheTerminal(plain.err));
        ASSERT_FALSE(DrawnLines(before).empty()) << before;
        std::string unexpected;
        const std::vector<std::string> rows = Rows(Screen(before, &unexpected));
        EXPECT_EQ(unexpected, "");
        if (stop == SIGTSTP) {
            EXPECT_TRUE(before.ends_with("\x1b[K\r\x1b[K")) << before;
            EXPECT_TRUE(rows.empty()) << before;
        } else {
            ASSERT_EQ(rows.size(), 1u) << before;
            EXPECT_TRUE(IsLineOfAPipe(rows[0])) << rows[0];
        }
    }
}

// A signal that ends the run erases the line before the process ends, so
// that the shell's word for it ("Terminated", "Segmentation fault") starts a
// row of its own; the bytes on the terminal are the lines drawn, then the
// erasure. A signal the run was started with ignored stays ignored.
TEST(ProgressRule, ASignalThatEndsTheRunErasesTheLineFirst) {
    for (const int signal : {SIGINT, SIGTERM, SIGQUIT, SIGSEGV}) {
        SCOPED_TRACE(signal);
        if (signal == SIGSEGV && kSanitizerCatchesFaults) continue;
        TerminalSetup setup;
        setup.args = {"-"};
        setup.feed = {kGame, kGame};
        setup.holdBefore = {1};
        setup.signalOnLine = signal;
        const TerminalResult run = RunOnTerminal(setup);
        EXPECT_EQ(run.code, 128 + signal);
        const std::vector<std::string> lines = DrawnLines(run.terminal);
        ASSERT_FALSE(lines.empty()) << run.terminal;
        std::string drawn;
        for (const std::string& line : lines) drawn += "\r" + line + "\x1b[K";
        EXPECT_EQ(run.terminal, drawn + "\r\x1b[K");
    }
    TerminalSetup setup;
    setup.args = {"-"};
    setup.feed = {kGame, kGame};
    setup.holdBefore = {1};
    setup.signalOnLine = SIGINT;
    setup.sigintIgnored = true;
    const TerminalResult run = RunOnTerminal(setup);
    EXPECT_EQ(run.code, 0);
    std::string unexpected;
    const std::vector<std::string> rows = Rows(Screen(run.terminal, &unexpected));
    ASSERT_EQ(rows.size(), 1u) << run.terminal;
    EXPECT_TRUE(rows[0].starts_with("movetrace: 2 games, ")) << rows[0];
}

}  // namespace
