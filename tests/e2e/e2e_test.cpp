// End-to-end: the built binary on fixture files, standard output, standard
// error and the exit code compared exactly.
#include <gtest/gtest.h>

#include <regex>

#include "run_binary.h"

namespace {

const std::string kFixtures = std::string(MOVETRACE_FIXTURE_DIR) + "/fixtures";
const std::string kExpected = std::string(MOVETRACE_FIXTURE_DIR) + "/expected";

const char* const kUsageLines[] = {
    "",
    "Usage: movetrace <pgn-file-name> [-e] [-w|-b] [-v] [-l]",
    "Options: -e  Output as EPD (default is as FEN)",
    "         -w  Only output positions with white to move",
    "         -b  Only output positions with black to move",
    "         -v  Include variations in output (default is main line only)",
    "         -l  Include leaf nodes (no pm or bm in EPD)",
    "         -s  Only parse a single game from the pgn file",
};

// The banner's version line carries the build's time and date.
void ExpectUsage(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 11u) << err;
    EXPECT_EQ(lines[0], "movetrace -- A utility to convert from PGN to a series of FEN/EPD lines");
    EXPECT_FALSE(lines[1].empty());
    EXPECT_TRUE(std::regex_match(
        lines[2], std::regex(R"(Version 1\.0\.4\.  Compiled at \d\d:\d\d:\d\d on [1-9]\d? [A-Z][a-z][a-z] \d{4}\.)")))
        << lines[2];
    for (int i = 0; i < 8; ++i) EXPECT_EQ(lines[3 + i], kUsageLines[i]);
    EXPECT_EQ(err.back(), '\n');
}

struct OutputCase {
    const char* name;
    std::vector<std::string> args;  // after the file name
    const char* fixture;
    const char* expected;  // file under expected/, or "" for no output
    const char* err;
    int code;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class OutputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputTest, MatchesExactly) {
    const OutputCase& c = GetParam();
    std::vector<std::string> args{c.fixture};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = RunMovetrace(args, kFixtures);
    const std::string expected = *c.expected ? ReadFile(kExpected + "/" + c.expected) : "";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.code, c.code);
}

const OutputCase kOutputCases[] = {
    {"WorkedFen", {}, "worked.pgn", "worked.fen", "", 0},
    {"WorkedFenVariations", {"-v"}, "worked.pgn", "worked-v.fen", "", 0},
    {"WorkedFenLeaves", {"-l"}, "worked.pgn", "worked-l.fen", "", 0},
    {"WorkedFenVariationsLeaves", {"-v", "-l"}, "worked.pgn", "worked-v-l.fen", "", 0},
    {"WorkedEpd", {"-e"}, "worked.pgn", "worked.epd", "", 0},
    {"WorkedEpdVariations", {"-e", "-v"}, "worked.pgn", "worked-v.epd", "", 0},
    {"WorkedEpdLeaves", {"-e", "-l"}, "worked.pgn", "worked-l.epd", "", 0},
    {"WorkedEpdVariationsLeaves", {"-e", "-v", "-l"}, "worked.pgn", "worked-v-l.epd", "", 0},
    {"SwitchesInAnyCaseAndSlash", {"/E", "-V", "-Leaves", "-x"}, "worked.pgn", "worked-v-l.epd", "", 0},
};

INSTANTIATE_TEST_SUITE_P(E2e, OutputTest, ::testing::ValuesIn(kOutputCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(E2eUsage, NoArgumentsGivesUsageAndCode1) {
    const RunResult r = RunMovetrace({}, kFixtures);
    EXPECT_EQ(r.out, "");
    ExpectUsage(r.err);
    EXPECT_EQ(r.code, 1);
}

TEST(E2eUsage, PlainWordAfterFileGivesUsageAndCode2EvenForMissingFile) {
    const RunResult r = RunMovetrace({"missing.pgn", "extra"}, kFixtures);
    EXPECT_EQ(r.out, "");
    ExpectUsage(r.err);
    EXPECT_EQ(r.code, 2);
}

TEST(E2eUsage, MissingFileGivesCode3) {
    const RunResult r = RunMovetrace({"missing.pgn", "-e"}, kFixtures);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Failed to open file: missing.pgn\n");
    EXPECT_EQ(r.code, 3);
}

}  // namespace
