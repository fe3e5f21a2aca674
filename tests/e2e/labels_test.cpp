// End-to-end: -g, the game's labels at the end of every EPD line; standard
// output, standard error and the exit code compared exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "run_binary.h"

namespace {

class LabelTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(LabelTest, MatchesExactly) { ExpectOutputCase(GetParam()); }

const std::string kBadStart = "Error loading PGN: Error: Line 38: Invalid start position\n";
const std::string kCutShort = "Warning: Line 43: Invalid move: 1... \"Zz9\" -- game truncated\n";

// labels.pgn: every tag present; only an Event; every roster tag empty, the
// result from the movetext; no result anywhere; a semicolon, a tab, a quote,
// a backslash and a name in UTF-8; a start position that fails to load; a
// game cut short, its result token after the cut.
const OutputCase kLabelCases[] = {
    {"Labels", {"-g"}, "labels.pgn", "labels-g.epd", kBadStart, 4},
    {"LabelsKeepGoing", {"-g", "-k"}, "labels.pgn", "labels-g-k.epd", kBadStart + kCutShort, 4},
    // -g writes EPD lines with -e or without.
    {"LabelsWithEpd", {"-e", "-g", "-k"}, "labels.pgn", "labels-g-k.epd", kBadStart + kCutShort, 4},
    {"LabelsAnyCaseAndSlash", {"/G", "-k"}, "labels.pgn", "labels-g-k.epd", kBadStart + kCutShort, 4},
    // Leaves carry the labels, with neither pm nor vm.
    {"LabelsVariationsLeaves", {"-g", "-v", "-l", "-k"}, "labels.pgn", "labels-g-v-l-k.epd", kBadStart + kCutShort, 4},
    {"LabelsWhiteToMove", {"-g", "-w", "-k"}, "labels.pgn", "labels-g-w-k.epd", kBadStart + kCutShort, 4},
    {"LabelsOnThreads", {"-g", "-k", "-j3"}, "labels.pgn", "labels-g-k.epd", kBadStart + kCutShort, 4},
    {"LabelsOnThreadsVariationsLeaves",
     {"-g", "-v", "-l", "-k", "-j8"},
     "labels.pgn",
     "labels-g-v-l-k.epd",
     kBadStart + kCutShort,
     4},
};

INSTANTIATE_TEST_SUITE_P(E2e, LabelTest, ::testing::ValuesIn(kLabelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(E2eLabels, SingleGameWithLabels) {
    const RunResult r = RunMovetrace({"labels.pgn", "-g", "-s"}, kFixtures);
    const std::string labels =
        " c0 \"Anderssen, Adolf-Kieseritzky, Lionel, Casual game, London ENG, 1851.06.21\"; c1 \"1-0\";\n";
    EXPECT_EQ(r.out, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - fmvn 1; hmvc 0; pm e4;" + labels +
                         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - fmvn 1; hmvc 0; pm e5; vm c5;" +
                         labels + "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - fmvn 2; hmvc 0; pm f4;" +
                         labels);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

// Without -g nothing changes: the EPD lines are those of -e.
TEST(E2eLabels, WithoutTheSwitchNoLabels) {
    const RunResult withLabels = RunMovetrace({"labels.pgn", "-g", "-k"}, kFixtures);
    const RunResult plain = RunMovetrace({"labels.pgn", "-e", "-k"}, kFixtures);
    EXPECT_EQ(plain.out.find(" c0 "), std::string::npos);
    std::string stripped;
    for (std::size_t at = 0; at < withLabels.out.size();) {
        const std::size_t end = withLabels.out.find('\n', at);
        const std::string line = withLabels.out.substr(at, end - at);
        stripped += line.substr(0, line.find(" c0 \"")) + "\n";
        at = end + 1;
    }
    EXPECT_EQ(stripped, plain.out);
}

}  // namespace
