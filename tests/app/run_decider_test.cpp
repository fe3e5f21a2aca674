// The decisions of a run, event by event: where the run ends, and with which
// exit code, for each sequence of what the game loop meets.
#include "app/run_decider.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/export_options.h"
#include "platform/console.h"
#include "test_support/captured_output.h"

namespace {

// One event of the game loop: G a game begins, W its lines are written,
// F1 / F5 a load fails on line 1 / 5, R reading fails, E the input ends, U
// the input ended inside a comment, tag pair or string.
struct Step {
    const char* event;
    bool goesOn;  // the answer; the last step's is the end
};

struct DecisionCase {
    const char* name;
    const char* switches;  // k: -k, s: -s, z: the input begins with a compression signature
    std::vector<Step> steps;
    int exitCode;
    bool compressedEnd = false;
};

void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.name; }

ExportOptions Options(const std::string& switches) {
    ExportOptions options;
    options.keepGoing = switches.find('k') != std::string::npos;
    options.allGames = switches.find('s') == std::string::npos;
    return options;
}

bool Tell(CRunDecider& decider, const std::string& event) {
    if (event == "G") return decider.GameStarts(std::nullopt);
    if (event == "W") return decider.GameWritten(false);
    if (event == "F1") return decider.LoadFailed(FailedLoad{1});
    if (event == "F5") return decider.LoadFailed(FailedLoad{5});
    if (event == "R") {
        decider.ReadFailed();
        return false;
    }
    if (event == "E") {
        decider.InputEnded();
        return false;
    }
    if (event == "U") {
        decider.EndedUnclosed();
        return true;  // no answer: the loop reads on
    }
    ADD_FAILURE() << "no event " << event;
    return false;
}

class DecisionTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(DecisionTest, EndsWhereTheRunEnds) {
    const DecisionCase& c = GetParam();
    const std::string switches = c.switches;
    CCapturedOutput output;
    CConsole console(output);
    CRunDecider decider(RunRules(Options(switches), switches.find('z') != std::string::npos), console);
    for (const Step& step : c.steps) {
        ASSERT_FALSE(decider.HasEnded()) << "told " << step.event << " after the end";
        EXPECT_EQ(Tell(decider, step.event), step.goesOn) << step.event;
    }
    EXPECT_TRUE(decider.HasEnded());
    EXPECT_EQ(decider.GetExitCode(), c.exitCode);
    EXPECT_EQ(decider.EndedAtCompressedInput(), c.compressedEnd);
}

const DecisionCase kDecisionCases[] = {
    {"EmptyInput", "", {{"E", false}}, 0},
    {"TwoGames", "", {{"G", true}, {"W", true}, {"G", true}, {"W", true}, {"E", false}}, 0},
    {"AFailedLoadEndsTheRun", "", {{"G", true}, {"W", true}, {"G", true}, {"F5", false}}, 4},
    {"KeepGoingReadsOnAndEndsWith4", "k", {{"G", true}, {"F5", true}, {"G", true}, {"W", true}, {"E", false}}, 4},
    {"KeepGoingWithoutAFailureEndsWith0", "k", {{"G", true}, {"W", true}, {"E", false}}, 0},
    {"SingleGameAfterItsLines", "s", {{"G", true}, {"W", false}}, 0},
    {"SingleGameThatFails", "s", {{"G", true}, {"F5", false}}, 4},
    {"SingleGameThatFailsWithKeepGoing", "ks", {{"G", true}, {"F5", false}}, 4},
    {"AReadFailure", "", {{"G", true}, {"W", true}, {"R", false}}, 3},
    {"AReadFailureAfterAFailedLoad", "k", {{"G", true}, {"F5", true}, {"R", false}}, 3},
    // Input that begins with a compression signature: its failure on line 1
    // ends the run, with -k too; any other failure is as always.
    {"CompressedInput", "z", {{"G", true}, {"F1", false}}, 4, true},
    {"CompressedInputWithKeepGoing", "kz", {{"G", true}, {"F1", false}}, 4, true},
    {"CompressedInputOnOneThread", "ksz", {{"G", true}, {"F1", false}}, 4, true},
    {"CompressedInputFailingLater", "kz", {{"G", true}, {"F5", true}, {"E", false}}, 4},
    {"LineOneFailureOfPlainInput", "k", {{"G", true}, {"F1", true}, {"E", false}}, 4},
    {"LineOneFailureOfPlainInputWithoutKeepGoing", "", {{"G", true}, {"F1", false}}, 4},
    // The input ended inside a comment, tag pair or string: the game's lines
    // are written, the run ends where it would, with 4.
    {"UnclosedAtTheEnd", "", {{"G", true}, {"U", true}, {"W", true}, {"E", false}}, 4},
    {"UnclosedInTheSingleGame", "s", {{"G", true}, {"U", true}, {"W", false}}, 4},
    {"UnclosedAfterAFailedLoad", "k", {{"G", true}, {"F5", true}, {"U", true}, {"E", false}}, 4},
    {"UnclosedInAFailedLoad", "", {{"G", true}, {"U", true}, {"F5", false}}, 4},
    {"UnclosedThenAReadFailure", "", {{"G", true}, {"U", true}, {"R", false}}, 3},
};

INSTANTIATE_TEST_SUITE_P(RunDecider, DecisionTest, ::testing::ValuesIn(kDecisionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Once standard output can no longer be written, the run ends after the game
// whose lines found it so: with 0, or with 4 after a failed load under -k.
TEST(RunDecider, AnOutputThatFailsEndsTheRunAfterTheGame) {
    const int fd = ::open("/dev/full", O_WRONLY);
    if (fd < 0) GTEST_SKIP() << "no /dev/full";
    for (const bool failedBefore : {false, true}) {
        SCOPED_TRACE(failedBefore ? "after a failed load" : "no failure");
        CConsole console(fd, fd);
        ExportOptions options;
        options.keepGoing = true;
        CRunDecider decider(RunRules(options, false), console);
        if (failedBefore) {
            EXPECT_TRUE(decider.LoadFailed(FailedLoad{3}));
        }
        console.WriteLine("a line");
        EXPECT_TRUE(decider.GameStarts(std::nullopt));  // nothing is decided before the game
        console.Flush();
        ASSERT_FALSE(console.IsOk());
        EXPECT_FALSE(decider.GameWritten(false));
        EXPECT_EQ(decider.GetExitCode(), failedBefore ? 4 : 0);
    }
    ::close(fd);
}

// What a segment of the threaded run may read past, knowing nothing of what
// came before: exactly where the decider goes on, after anything.
TEST(RunDecider, GoesOnAfterAFailureWhereLoadFailedDoes) {
    for (const char* switches : {"", "k", "z", "kz", "s", "ks"}) {
        for (const int line : {1, 2}) {
            for (const bool failedBefore : {false, true}) {
                SCOPED_TRACE(std::string(switches) + " line " + std::to_string(line) +
                             (failedBefore ? " after a failure" : ""));
                const std::string s = switches;
                CCapturedOutput output;
                CConsole console(output);
                CRunDecider decider(RunRules(Options(s), s.find('z') != std::string::npos), console);
                if (failedBefore && !decider.LoadFailed(FailedLoad{3})) continue;
                const bool goesOn = decider.GoesOnAfter(FailedLoad{line});
                EXPECT_EQ(goesOn, decider.LoadFailed(FailedLoad{line}));
            }
        }
    }
}

}  // namespace
