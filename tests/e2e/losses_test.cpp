// What would otherwise be lost without a word: input that the end cuts off
// inside a tag pair or a game, input in UTF-16, and input that cannot be
// opened. Each run compares standard output, standard error and the exit
// code exactly, with -k and on threads as well.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using namespace std::string_literals;

void ExpectResult(const RunResult& r, const std::string& out, const std::string& err, int code) {
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.code, code);
}

RunSetup PipeSetup(const std::string& dir, const std::string& data) {
    RunSetup setup;
    setup.dir = dir;
    setup.stdinFromPipe = true;
    setup.stdinData = data;
    return setup;
}

const std::string kTagCut = "Warning: Line 35: Tag pair opened on line 35 is not closed at the end of the input\n";
const std::string kNoResult = "Warning: Line 26: The input ends before the game's result\n";

// Real games. cut-in-tag.pgn: two games, then the third one's tags up to the
// middle of a value. cut-movetext.pgn: a game, then one cut after a move
// number. The lines read are written as ever.
const OutputCase kCutCases[] = {
    {"CutInsideATag", {}, "cut-in-tag.pgn", "cut-in-tag.fen", kTagCut, 4},
    {"CutInsideATagKeepGoing", {"-k"}, "cut-in-tag.pgn", "cut-in-tag.fen", kTagCut, 4},
    {"CutInsideATagEpd", {"-e", "-v", "-l"}, "cut-in-tag.pgn", "cut-in-tag-e-v-l.epd", kTagCut, 4},
    {"CutInsideATagThreads", {"-j2", "-k"}, "cut-in-tag.pgn", "cut-in-tag.fen", kTagCut, 4},
    // -s reads the first game alone, which is whole.
    {"CutInsideATagSingleGame", {"-s"}, "cut-in-tag.pgn", "cut-in-tag-s.fen", "", 0},
    {"CutMovetext", {}, "cut-movetext.pgn", "cut-movetext.fen", kNoResult, 0},
    {"CutMovetextKeepGoing", {"-k"}, "cut-movetext.pgn", "cut-movetext.fen", kNoResult, 0},
    {"CutMovetextEpd", {"-e", "-v", "-l"}, "cut-movetext.pgn", "cut-movetext-e-v-l.epd", kNoResult, 0},
    {"CutMovetextThreads", {"-j8"}, "cut-movetext.pgn", "cut-movetext.fen", kNoResult, 0},
};

class CutInputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(CutInputTest, MatchesExactly) { ExpectOutputCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Losses, CutInputTest, ::testing::ValuesIn(kCutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A stray "{" in a game of a long input: the comment runs to the end of the
// input, over every game after it, as it always has; what was read is
// written, and the run says so and ends with 4. On threads the same, though
// the comment begins in one segment and the input ends in a later one.

std::string ManyGames(int count) {
    std::string games;
    for (int i = 0; i < count; ++i) games += Fixture(i % 2 == 0 ? "worked.pgn" : "invalid-move.pgn") + "\n";
    return games;
}

int LineCount(const std::string& text) { return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Far from the end, and in the last segment.
class LossesStrayBrace : public ::testing::TestWithParam<int> {};

TEST_P(LossesStrayBrace, SwallowsTheRestAndIsTold) {
    const std::string before = ManyGames(6000);
    const std::string input = before + "[Event \"stray\"]\n\n1. e4 e5 { 2. Nf3 *\n\n" + ManyGames(GetParam());
    ScratchDir dir;
    dir.Write("stray.pgn", input);
    // The games before it, and the stray game up to its comment.
    dir.Write("before.pgn", before + "[Event \"stray\"]\n\n1. e4 e5 *\n");
    const RunResult read = RunMovetrace({"before.pgn"}, dir.Path());
    ASSERT_EQ(read.code, 0);
    const std::string warning = "Warning: Line " + std::to_string(LineCount(input)) + ": Comment opened on line " +
                                std::to_string(LineCount(before) + 2) + " is not closed at the end of the input\n";
    for (const std::vector<std::string>& switches :
         {std::vector<std::string>{}, {"-k"}, {"-j2"}, {"-k", "-j8"}, {"-j8", "-s"}}) {
        std::vector<std::string> args{"stray.pgn"};
        args.insert(args.end(), switches.begin(), switches.end());
        SCOPED_TRACE(testing::PrintToString(args));
        const RunResult r = RunMovetrace(args, dir.Path());
        if (!switches.empty() && switches.back() == "-s") {
            // The first game alone, which is whole.
            EXPECT_EQ(r.code, 0);
            continue;
        }
        EXPECT_EQ(r.code, 4);
        EXPECT_TRUE(r.err == read.err + warning) << r.err.substr(r.err.size() > 300 ? r.err.size() - 300 : 0);
        EXPECT_TRUE(r.out == read.out);
    }
}

INSTANTIATE_TEST_SUITE_P(Losses, LossesStrayBrace, ::testing::Values(6000, 10),
                         [](const auto& info) { return "GamesAfter" + std::to_string(info.param); });

// ---------------------------------------------------------------------------
// UTF-16: the bytes of a small PGN text in either byte order, with and
// without a byte-order mark. What the reading makes of them is as before; one
// more line follows every message, the command that makes UTF-8 of the file.

std::string Utf16(const std::string& text, bool bigEndian, bool mark) {
    std::string out = mark ? (bigEndian ? "\xfe\xff"s : "\xff\xfe"s) : ""s;
    for (const char c : text) out += bigEndian ? "\0"s + c : c + "\0"s;
    return out;
}

const std::string kPgn = "[Event \"x\"]\n[Site \"y\"]\n\n1. e4 e5 2. Nf3 *\n";

struct Utf16Case {
    const char* name;
    std::string bytes;
    std::string err;  // before the hint
    const char* encoding;
    int code;
};

void PrintTo(const Utf16Case& c, std::ostream* os) { *os << c.name; }

class Utf16Test : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16Test, HintFollowsTheMessages) {
    const Utf16Case& c = GetParam();
    ScratchDir dir;
    dir.Write("games.pgn", c.bytes);
    const std::string fileHint = "movetrace: games.pgn looks like UTF-16 text; try: iconv -f "s + c.encoding +
                                 " -t UTF-8 games.pgn | movetrace -\n";
    const std::string stdinHint = "movetrace: standard input looks like UTF-16 text; try: iconv -f "s + c.encoding +
                                  " -t UTF-8 FILE | movetrace -\n";
    for (const std::vector<std::string>& switches : {std::vector<std::string>{}, {"-k"}, {"-j2", "-k"}, {"-s"}}) {
        SCOPED_TRACE(testing::PrintToString(switches));
        std::vector<std::string> args{"games.pgn"};
        args.insert(args.end(), switches.begin(), switches.end());
        ExpectResult(RunMovetrace(args, dir.Path()), "", c.err + fileHint, c.code);
        args[0] = "-";
        ExpectResult(RunMovetrace(args, PipeSetup(dir.Path(), c.bytes)), "", c.err + stdinHint, c.code);
    }
}

const std::string kNoHeaders = "Error loading PGN: Error: Line 1: No PGN Headers found\n";
// Without a mark the NULs pass for blanks and other characters: the tags
// are read as junk, and "e", the letter before a NUL, is no move.
const std::string kFirstMoveRefused = "Warning: Line 4: Invalid move: 1. \"e\" -- game truncated\n";

INSTANTIATE_TEST_SUITE_P(
    Losses, Utf16Test,
    ::testing::Values(Utf16Case{"LittleEndianMark", Utf16(kPgn, false, true), kNoHeaders, "UTF-16", 4},
                      Utf16Case{"BigEndianMark", Utf16(kPgn, true, true), kNoHeaders, "UTF-16", 4},
                      Utf16Case{"LittleEndian", Utf16(kPgn, false, false), kFirstMoveRefused, "UTF-16LE", 0},
                      Utf16Case{"BigEndian", Utf16(kPgn, true, false), kFirstMoveRefused, "UTF-16BE", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The name in the hint is one shell word, as in the hint for compressed input.
TEST(LossesUtf16, NameIsOneShellWord) {
    ScratchDir dir;
    dir.Write("my games.pgn", Utf16(kPgn, false, true));
    dir.Write("-x.pgn", Utf16(kPgn, false, true));
    ExpectResult(RunMovetrace({"my games.pgn"}, dir.Path()), "",
                 kNoHeaders +
                     "movetrace: 'my games.pgn' looks like UTF-16 text; try: iconv -f UTF-16 -t UTF-8 'my games.pgn' | "
                     "movetrace -\n",
                 4);
    ExpectResult(
        RunMovetrace({"-x.pgn"}, dir.Path()), "",
        kNoHeaders +
            "movetrace: ./-x.pgn looks like UTF-16 text; try: iconv -f UTF-16 -t UTF-8 ./-x.pgn | movetrace -\n",
        4);
}

// UTF-8 text, and bytes that only begin like UTF-16, get no hint.
TEST(LossesUtf16, NoHintForOtherInput) {
    ScratchDir dir;
    for (const std::string& bytes : {kPgn, "\xef\xbb\xbf"s + kPgn, "[\0"s, "[\0E\0v\0en"s, "\0\0\0\0"s}) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        dir.Write("games.pgn", bytes);
        const RunResult r = RunMovetrace({"games.pgn"}, dir.Path());
        EXPECT_EQ(r.err.find("UTF-16"), std::string::npos) << r.err;
    }
}

}  // namespace
