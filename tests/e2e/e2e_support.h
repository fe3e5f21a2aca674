// What the end-to-end tests share: the fixture folders, the usage text and
// the version line as the binary prints them, and scratch directories
// (scratch_dir.h).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "run_binary.h"
#include "scratch_dir.h"

inline const std::string kFixtures = std::string(MOVETRACE_FIXTURE_DIR) + "/fixtures";
inline const std::string kExpected = std::string(MOVETRACE_FIXTURE_DIR) + "/expected";

inline std::string Expected(const std::string& name) { return name.empty() ? "" : ReadFile(kExpected + "/" + name); }
inline std::string Fixture(const std::string& name) { return ReadFile(kFixtures + "/" + name); }

// One run of a table: a fixture, the switches after its name, the expected
// standard output (a file under expected/, "" for none), the exact standard
// error and the exit code.
struct OutputCase {
    const char* name;
    std::vector<std::string> args;  // after the file name
    const char* fixture;
    const char* expected;  // file under expected/, or "" for no output
    std::string err;
    int code;
};

inline void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

// Runs the case in the fixture folder and compares all three exactly.
inline void ExpectOutputCase(const OutputCase& c) {
    std::vector<std::string> args{c.fixture};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = RunMovetrace(args, kFixtures);
    EXPECT_EQ(r.out, Expected(c.expected));
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.code, c.code);
}

inline const char* const kUsageLines[] = {
    "",
    "Usage: movetrace <pgn-file-name> [-e] [-w|-b] [-v] [-l]",
    "Options: -e  Output as EPD (default is as FEN)",
    "         -w  Only output positions with white to move",
    "         -b  Only output positions with black to move",
    "         -v  Include variations in output (default is main line only)",
    "         -l  Include leaf nodes (no pm or bm in EPD)",
    "         -s  Only parse a single game from the pgn file",
    "         -k  Keep going after a game that fails to load",
    "         -j  Use all cores (-jN: N threads)",
    "         -g  Label each line with its game (EPD c0, c1)",
};

// "Version X.Y.Z.  Compiled at HH:MM:SS on D Mon YYYY." with the project's
// version, and the build's time and date: the day without a leading zero, an
// English month name.
inline bool IsVersionLine(const std::string& line) {
    const std::string prefix = std::string("Version ") + MOVETRACE_VERSION + ".  Compiled at ";
    if (line.compare(0, prefix.size(), prefix) != 0) return false;
    std::size_t at = prefix.size();
    auto digits = [&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i, ++at)
            if (at >= line.size() || !std::isdigit(static_cast<unsigned char>(line[at]))) return false;
        return true;
    };
    auto text = [&](const std::string& expected) {
        if (line.compare(at, expected.size(), expected) != 0) return false;
        at += expected.size();
        return true;
    };
    if (!digits(2) || !text(":") || !digits(2) || !text(":") || !digits(2) || !text(" on ")) return false;
    if (at >= line.size() || line[at] == '0' || !digits(1)) return false;
    if (at < line.size() && line[at] != ' ' && !digits(1)) return false;  // a second digit of the day
    if (!text(" ")) return false;
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (std::none_of(std::begin(kMonths), std::end(kMonths), [&](const char* m) { return text(m); })) return false;
    return text(" ") && digits(4) && text(".") && at == line.size();
}

// The line after the usage text of a wrong command line.
inline const std::string kHelpPointer = "More options, game selection among them: movetrace --help";

inline std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The banner, whose version line carries the build's time and date, and
// the usage lines, at the start of `lines`.
inline void ExpectBannerAndUsage(const std::vector<std::string>& lines) {
    ASSERT_GE(lines.size(), 3 + std::size(kUsageLines));
    EXPECT_EQ(lines[0], "movetrace -- A utility to convert from PGN to a series of FEN/EPD lines");
    EXPECT_FALSE(lines[1].empty());
    EXPECT_TRUE(IsVersionLine(lines[2])) << lines[2];
    for (std::size_t i = 0; i < std::size(kUsageLines); ++i) EXPECT_EQ(lines[3 + i], kUsageLines[i]);
}

// The text of a wrong command line on standard error: the line that says
// why (none for a command line without arguments), then the usage text and
// the line that points at --help.
inline void ExpectUsage(const std::string& text, const std::string& reason = "") {
    std::vector<std::string> lines = TextLines(text);
    if (!reason.empty()) {
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), reason);
        lines.erase(lines.begin());
    }
    ASSERT_EQ(lines.size(), 3 + std::size(kUsageLines) + 1) << text;
    ExpectBannerAndUsage(lines);
    EXPECT_EQ(lines.back(), kHelpPointer);
    EXPECT_EQ(text.back(), '\n');
}

// The text of --help on standard output: the usage text, an empty line and
// every option (expected/help-options.txt).
inline void ExpectHelp(const std::string& text) {
    const std::vector<std::string> lines = TextLines(text);
    ExpectBannerAndUsage(lines);
    std::string options;
    for (std::size_t i = 3 + std::size(kUsageLines); i < lines.size(); ++i) options += lines[i] + "\n";
    EXPECT_EQ(options, "\n" + Expected("help-options.txt"));
    EXPECT_EQ(text.back(), '\n');
}
