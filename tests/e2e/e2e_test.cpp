// End-to-end: the built binary on fixture files, standard output, standard
// error and the exit code compared exactly.
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "run_binary.h"

namespace {

const std::string kLoadError = "Error loading PGN: Error: Line ";

// What the run over keep-going.pgn with -k writes to standard error.
const std::string kKeepGoingErr = kLoadError + "5: No PGN Headers found\n" + kLoadError + "10: No PGN Headers found\n" +
                                  kLoadError + "15: Invalid start position\n" + kLoadError +
                                  "22: Missing ')' after variation\n" +
                                  "Warning: Line 26: Invalid move: 2... \"Zz9\" -- game truncated\n";

// ---------------------------------------------------------------------------
// The table: one fixture, the switches after its name, the expected standard
// output (a file under expected/, "" for none), the exact standard error and
// the exit code.

class OutputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputTest, MatchesExactly) { ExpectOutputCase(GetParam()); }

const OutputCase kOutputCases[] = {
    // The worked example: 1. e4 (1. d4 d5) 1... e5 2. Nf3.
    {"WorkedFen", {}, "worked.pgn", "worked.fen", "", 0},
    {"WorkedFenVariations", {"-v"}, "worked.pgn", "worked-v.fen", "", 0},
    {"WorkedFenLeaves", {"-l"}, "worked.pgn", "worked-l.fen", "", 0},
    {"WorkedFenVariationsLeaves", {"-v", "-l"}, "worked.pgn", "worked-v-l.fen", "", 0},
    {"WorkedEpd", {"-e"}, "worked.pgn", "worked.epd", "", 0},
    {"WorkedEpdVariations", {"-e", "-v"}, "worked.pgn", "worked-v.epd", "", 0},
    {"WorkedEpdLeaves", {"-e", "-l"}, "worked.pgn", "worked-l.epd", "", 0},
    {"WorkedEpdVariationsLeaves", {"-e", "-v", "-l"}, "worked.pgn", "worked-v-l.epd", "", 0},

    // Switch forms: '/' as well as '-', either case, only the second character.
    {"SwitchesInAnyCaseAndSlash", {"/E", "-V", "-Leaves", "-x"}, "worked.pgn", "worked-v-l.epd", "", 0},
    {"UpperCaseSwitches", {"-E", "-V", "-L", "-S"}, "worked.pgn", "worked-v-l.epd", "", 0},
    {"LongSwitchWords", {"-epd", "/variations", "-leaves", "-single"}, "worked.pgn", "worked-v-l.epd", "", 0},
    {"UnknownSwitchThenSlashE", {"-x", "/E"}, "worked.pgn", "worked.epd", "", 0},
    {"UnknownAndBareSwitchesIgnored", {"-x", "-", "/", "--", "-1", "/?", "-Z"}, "worked.pgn", "worked.fen", "", 0},
    {"RepeatedSwitchesChangeNothing", {"-e", "-e", "-v", "/V"}, "worked.pgn", "worked-v.epd", "", 0},
    {"SingleGameOfOneGameFile", {"-s"}, "worked.pgn", "worked.fen", "", 0},

    // Side filters, the last of -w and -b winning.
    {"WhiteOnly", {"-w"}, "worked.pgn", "worked-w.fen", "", 0},
    {"WhiteOnlySlash", {"/w"}, "worked.pgn", "worked-w.fen", "", 0},
    {"WhiteOnlyUpper", {"-W"}, "worked.pgn", "worked-w.fen", "", 0},
    {"WhiteOnlyWord", {"-west"}, "worked.pgn", "worked-w.fen", "", 0},
    {"BlackOnly", {"-b"}, "worked.pgn", "worked-b.fen", "", 0},
    {"BlackOnlyUpperSlash", {"/B"}, "worked.pgn", "worked-b.fen", "", 0},
    {"WhiteThenBlackGivesBlack", {"-w", "-b"}, "worked.pgn", "worked-b.fen", "", 0},
    {"BlackThenWhiteGivesWhite", {"-b", "-w"}, "worked.pgn", "worked-w.fen", "", 0},
    {"BlackWithLeaves", {"-b", "-l"}, "worked.pgn", "worked-b-l.fen", "", 0},
    // The final position (black to move) is a leaf but not white's.
    {"WhiteWithLeavesDropsBlackLeaf", {"-w", "-v", "-l"}, "worked.pgn", "worked-w-v-l.fen", "", 0},
    {"EpdBlackWithVariations", {"-e", "-b", "-v"}, "worked.pgn", "worked-b-v.epd", "", 0},

    // Variations nested two deep, two of them at the root.
    {"NestedFen", {}, "nested.pgn", "nested.fen", "", 0},
    {"NestedFenVariations", {"-v"}, "nested.pgn", "nested-v.fen", "", 0},
    // vm is written although the variations are not walked.
    {"NestedEpdMainLine", {"-e"}, "nested.pgn", "nested.epd", "", 0},
    {"NestedEpdVariationsLeaves", {"-e", "-v", "-l"}, "nested.pgn", "nested-v-l.epd", "", 0},

    // A game without moves: only its leaf, the start position.
    {"NoMovesFen", {}, "no-moves.pgn", "", "", 0},
    {"NoMovesFenLeaves", {"-l"}, "no-moves.pgn", "start.fen", "", 0},
    {"NoMovesEpdLeaves", {"-e", "-l"}, "no-moves.pgn", "start.epd", "", 0},
    {"NoMovesBlackLeaves", {"-b", "-l"}, "no-moves.pgn", "", "", 0},
    {"TagLineWithoutLineEnd",
     {"-l"},
     "tag-only.pgn",
     "start.fen",
     "Warning: Line 1: The input ends before the game's result\n",
     0},

    // "() () *": the root has children, none of them a move.
    {"EmptyVariationsFen", {}, "empty-variations.pgn", "start.fen", "", 0},
    {"EmptyVariationsEpd", {"-e"}, "empty-variations.pgn", "start.epd", "", 0},
    {"EmptyVariationsEpdVariationsLeaves",
     {"-e", "-v", "-l"},
     "empty-variations.pgn",
     "empty-variations-v-l.epd",
     "",
     0},

    // "(1. d4 d5) 1. e4 e5": the main line starts with a container.
    {"LeadingVariationFen", {}, "leading-variation.pgn", "leading-variation.fen", "", 0},
    {"LeadingVariationEpdVariations", {"-e", "-v"}, "leading-variation.pgn", "leading-variation-v.epd", "", 0},

    // Start position from a FEN tag: its move number, a clock of 0; en
    // passant, castling both ways, check and a capture on the way.
    {"FenTagEpd", {"-e"}, "fen-start.pgn", "fen-start.epd", "", 0},
    {"FenTagFenLeaves", {"-l"}, "fen-start.pgn", "fen-start-l.fen", "", 0},
    // The variation before the first move is read from the standard start,
    // so its move has no piece on its origin in the game's position.
    {"FenTagLeadingVariationEpd", {"-e"}, "fen-leading-variation.pgn", "fen-leading-variation.epd", "", 0},

    // Files with no game at all.
    {"EmptyFile", {}, "empty.pgn", "", "", 0},
    {"WhiteSpaceOnlyFile", {"-e", "-l"}, "blank.pgn", "", "", 0},
    {"TrailingBlankLines", {}, "trailing-blank.pgn", "worked.fen", "", 0},
    {"ByteOrderMarkSkipped", {}, "bom.pgn", "worked.fen", "", 0},

    // Line ends: CR LF counts lines, CR alone does not.
    {"CrLfLineEnds", {}, "crlf.pgn", "crlf.fen", "Warning: Line 7: Invalid move: 1... \"Zz9\" -- game truncated\n", 0},
    {"CrOnlyLineEnds", {}, "cr.pgn", "crlf.fen", "Warning: Line 1: Invalid move: 1... \"Zz9\" -- game truncated\n", 0},

    // Several games; the loop ends at the first one that fails to load.
    {"ThirdGameFails", {}, "three-games.pgn", "three-games.fen", kLoadError + "11: Missing ')' after variation\n", 4},
    {"SingleGameStopsBeforeFailure", {"-s"}, "three-games.pgn", "three-games-s.fen", "", 0},
    {"SecondGameWithoutTags", {}, "broken-second.pgn", "start-e4.fen", kLoadError + "5: No PGN Headers found\n", 4},
    {"SingleGameIgnoresBrokenSecond", {"-s"}, "broken-second.pgn", "start-e4.fen", "", 0},
    {"FileBeginsWithMovetext", {}, "movetext-first.pgn", "", kLoadError + "1: No PGN Headers found\n", 4},
    {"InvalidStartPosition", {}, "bad-fen.pgn", "", kLoadError + "4: Invalid start position\n", 4},
    {"StrayParenthesisBeforeMoreMovetext",
     {},
     "stray-paren.pgn",
     "start-e4.fen",
     kLoadError + "3: No PGN Headers found\n",
     4},
    {"StrayParenthesisAtEnd", {}, "stray-paren-end.pgn", "start-e4.fen", "", 0},
    // An invalid move inside a variation cuts that variation only.
    {"InvalidMoveInsideVariation",
     {"-v", "-l"},
     "invalid-in-variation.pgn",
     "invalid-in-variation-v-l.fen",
     "Warning: Line 3: Invalid move: 1... \"Zz9\" -- variation truncated\n",
     0},
    // In nested variations, right before ")", several in one game (each
    // warning on its own line, in input order), and empty variations, which
    // hold no position.
    {"InvalidMovesInVariations",
     {"-e", "-v", "-l"},
     "variation-cut.pgn",
     "variation-cut-e-v-l.epd",
     "Warning: Line 3: Invalid move: 1... \"Zz9\" -- variation truncated\n"
     "Warning: Line 7: Invalid move: 2. \"Qq9\" -- variation truncated\n"
     "Warning: Line 11: Invalid move: 1. \"Zz9\" -- variation truncated\n"
     "Warning: Line 11: Invalid move: 1... \"Qq9\" -- variation truncated\n"
     "Warning: Line 12: Invalid move: 2... \"Ke6\" -- game truncated\n",
     0},
    // A variation left open after its invalid move: the result ends the
    // skipped variation, and the next game's "[" stands in place of ")".
    {"VariationLeftOpenAfterInvalidMove",
     {},
     "variation-cut-open.pgn",
     "start-e4.fen",
     kLoadError + "9: Missing ')' after variation\n",
     4},

    // Castling with check and mate suffixes, written with zeros too, "0-0-0+"
    // next to the result "0-1".
    {"CastlingSuffixesAndZeros",
     {"-e", "-v"},
     "castling.pgn",
     "castling-e-v.epd",
     "Warning: Line 13: Invalid move: 5... \"0-0-0\" -- variation truncated\n",
     0},
    // Escape lines ("%" first on a line) at the start, between games, inside
    // a game and at the end; they count as lines.
    {"EscapeLines",
     {},
     "escape-lines.pgn",
     "escape-lines.fen",
     "Warning: Line 12: Invalid move: 2. \"Zz9\" -- game truncated\n",
     0},
    // Byte-order marks after blank lines between games, one before an
    // escape line, one alone on a line.
    {"ByteOrderMarksBetweenGames",
     {"-l"},
     "bom-between-games.pgn",
     "bom-between-games-l.fen",
     "Warning: Line 13: Invalid move: 1... \"Zz9\" -- game truncated\n",
     0},

    // An invalid move cuts its game short; the run goes on, exit code 0.
    {"InvalidMoveWarnings",
     {},
     "invalid-move.pgn",
     "invalid-move.fen",
     "Warning: Line 3: Invalid move: 2. \"Qz9\" -- game truncated\n"
     "Warning: Line 7: Invalid move: 2... \"Ke7\" -- game truncated\n",
     0},
    {"InvalidMoveWarningsLeaves",
     {"-l"},
     "invalid-move.pgn",
     "invalid-move-l.fen",
     "Warning: Line 3: Invalid move: 2. \"Qz9\" -- game truncated\n"
     "Warning: Line 7: Invalid move: 2... \"Ke7\" -- game truncated\n",
     0},

    // With -k a game that fails to load does not end the run: its message
    // stands where the run would have stopped, reading goes on at the next
    // line that begins with "[", and the exit code is 4 at the end. Junk
    // text with a "[" inside it, stray movetext after a result, a FEN tag
    // the rules refuse (two failures in a row), a variation left open
    // before a comment that spans lines and holds a "[" line.
    {"KeepGoing", {"-k"}, "keep-going.pgn", "keep-going-k.fen", kKeepGoingErr, 4},
    {"KeepGoingEpdVariationsLeaves",
     {"-k", "-e", "-v", "-l"},
     "keep-going.pgn",
     "keep-going-k-e-v-l.epd",
     kKeepGoingErr,
     4},
    {"KeepGoingWhite", {"/K", "-w"}, "keep-going.pgn", "keep-going-k-w.fen", kKeepGoingErr, 4},
    {"KeepGoingBlack", {"-b", "-keep"}, "keep-going.pgn", "keep-going-k-b.fen", kKeepGoingErr, 4},
    {"WithoutKeepGoingTheFirstFailureEnds",
     {},
     "keep-going.pgn",
     "start-e4.fen",
     kLoadError + "5: No PGN Headers found\n",
     4},
    // -s stops after the first game, whether it loads or not.
    {"KeepGoingSingleGame", {"-k", "-s"}, "keep-going.pgn", "start-e4.fen", "", 0},
    {"KeepGoingSingleFailingGame", {"-s", "-k"}, "movetext-first.pgn", "", kLoadError + "1: No PGN Headers found\n", 4},
    // A failure in the last game, followed only by blank lines.
    {"KeepGoingFailureAtTheEnd",
     {"-k", "-l"},
     "keep-going-end.pgn",
     "keep-going-end-k-l.fen",
     kLoadError + "10: Missing ')' after variation\n",
     4},
    // The next game's "[", met in place of ")", starts that game.
    {"KeepGoingFromThePushedBackBracket",
     {"-k"},
     "three-games.pgn",
     "three-games-k.fen",
     kLoadError + "11: Missing ')' after variation\n",
     4},
    {"KeepGoingWithNothingAfter", {"-k"}, "bad-fen.pgn", "", kLoadError + "4: Invalid start position\n", 4},
    {"KeepGoingWithoutFailures", {"-k", "-e", "-v", "-l"}, "worked.pgn", "worked-v-l.epd", "", 0},

    // Files that cannot be opened or read: the line names the file as
    // given, the next one says why.
    {"MissingFile",
     {"-e"},
     "missing.pgn",
     "",
     "Failed to open file: missing.pgn\nmovetrace: missing.pgn: No such file or directory\n",
     3},
    {"DirectoryAsFile", {}, ".", "", "Failed to open file: .\nmovetrace: .: Is a directory\n", 3},
    {"SwitchTakenAsFileName", {}, "-e", "", "Failed to open file: -e\nmovetrace: -e: No such file or directory\n", 3},
    {"EmptyFileName", {}, "", "", "Failed to open file: \nmovetrace: : No such file or directory\n", 3},
    {"MissingDirectoryOnThePath",
     {},
     "nowhere/games.pgn",
     "",
     "Failed to open file: nowhere/games.pgn\nmovetrace: nowhere/games.pgn: No such file or directory\n",
     3},
    {"FileTakenAsDirectory",
     {},
     "worked.pgn/games.pgn",
     "",
     "Failed to open file: worked.pgn/games.pgn\nmovetrace: worked.pgn/games.pgn: Not a directory\n",
     3},
    {"ReadFailure", {}, "/proc/self/mem", "", "Error reading file: Input/output error\n", 3},
    {"ReadFailureWithKeepGoing", {"-k"}, "/proc/self/mem", "", "Error reading file: Input/output error\n", 3},
};

INSTANTIATE_TEST_SUITE_P(E2e, OutputTest, ::testing::ValuesIn(kOutputCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Usage.

TEST(E2eUsage, VersionLinePattern) {
    const std::string version = std::string("Version ") + MOVETRACE_VERSION + ".";
    const std::string at = version + "  Compiled at 01:20:54 on ";
    EXPECT_TRUE(IsVersionLine(at + "5 Jan 2024."));
    EXPECT_TRUE(IsVersionLine(at + "22 Dec 2026."));
    EXPECT_FALSE(IsVersionLine(at + "05 Jan 2024."));
    EXPECT_FALSE(IsVersionLine(at + "Jan 5 2024."));
    EXPECT_FALSE(IsVersionLine(at + "5 Jan 2024"));
    EXPECT_FALSE(IsVersionLine(at + "123 Jan 2024."));
    EXPECT_FALSE(IsVersionLine(version + " Compiled at 01:20:54 on 5 Jan 2024."));
    EXPECT_FALSE(IsVersionLine("Version 0.0.0.  Compiled at 01:20:54 on 5 Jan 2024."));
}

TEST(E2eUsage, NoArgumentsGivesUsageAndCode1) {
    const RunResult r = RunMovetrace({}, kFixtures);
    EXPECT_EQ(r.out, "");
    ExpectUsage(r.err);
    EXPECT_EQ(r.code, 1);
}

TEST(E2eUsage, PlainWordAfterFileGivesUsageAndCode2EvenForMissingFile) {
    const RunResult r = RunMovetrace({"missing.pgn", "extra"}, kFixtures);
    EXPECT_EQ(r.out, "");
    ExpectUsage(r.err, "movetrace: \"extra\" after the file name is not a switch");
    EXPECT_EQ(r.code, 2);
}

TEST(E2eUsage, EmptyArgumentAfterFileIsAPlainWord) {
    const RunResult r = RunMovetrace({"worked.pgn", ""}, kFixtures);
    EXPECT_EQ(r.out, "");
    ExpectUsage(r.err, "movetrace: \"\" after the file name is not a switch");
    EXPECT_EQ(r.code, 2);
}

TEST(E2eUsage, PlainWordAfterSwitchesStopsTheRunBeforeAnyOutput) {
    const RunResult r = RunMovetrace({"worked.pgn", "-e", "extra", "-v"}, kFixtures);
    EXPECT_EQ(r.out, "");
    ExpectUsage(r.err, "movetrace: \"extra\" after the file name is not a switch");
    EXPECT_EQ(r.code, 2);
}

// "movetrace -e games.pgn": -e is the file name and games.pgn a plain word
// after it, so the usage is shown and the file "-e" is not read, even where
// it exists. A second -e is a switch.
TEST(E2eUsage, SwitchBeforeFileName) {
    ScratchDir dir;
    dir.Write("-e", Fixture("worked.pgn"));
    dir.Write("games.pgn", Fixture("worked.pgn"));

    RunResult r = RunMovetrace({"-e", "games.pgn"}, dir.Path());
    EXPECT_EQ(r.out, "");
    ExpectUsage(r.err, "movetrace: \"games.pgn\" after the switches is not a switch; the file name comes first");
    EXPECT_EQ(r.code, 2);

    r = RunMovetrace({"-e", "-e"}, dir.Path());
    EXPECT_EQ(r.out, Expected("worked.epd"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

TEST(E2eUsage, UnreadableFileGivesCode3) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    ScratchDir dir;
    const std::string path = dir.Write("locked.pgn", Fixture("worked.pgn"));
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    const RunResult r = RunMovetrace({"locked.pgn"}, dir.Path());
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Failed to open file: locked.pgn\nmovetrace: locked.pgn: Permission denied\n");
    EXPECT_EQ(r.code, 3);
}

// ---------------------------------------------------------------------------
// Input that is not a regular file.

TEST(E2eInput, PipeOnStandardInput) {
    RunSetup setup;
    setup.dir = kFixtures;
    setup.stdinFromPipe = true;
    setup.stdinData = Fixture("three-games.pgn");
    const RunResult r = RunMovetrace({"/dev/stdin", "-e", "-s"}, setup);
    EXPECT_EQ(r.out,
              "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - fmvn 1; hmvc 0; pm d4;\n"
              "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - fmvn 1; hmvc 0; pm d5;\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

TEST(E2eInput, PipeOnStandardInputWithLoadError) {
    RunSetup setup;
    setup.dir = kFixtures;
    setup.stdinFromPipe = true;
    setup.stdinData = Fixture("three-games.pgn");
    const RunResult r = RunMovetrace({"/dev/stdin"}, setup);
    EXPECT_EQ(r.out, Expected("three-games.fen"));
    EXPECT_EQ(r.err, kLoadError + "11: Missing ')' after variation\n");
    EXPECT_EQ(r.code, 4);
}

TEST(E2eInput, FileRedirectedToStandardInput) {
    RunSetup setup;
    setup.dir = kFixtures;
    setup.stdinPath = kFixtures + "/worked.pgn";
    const RunResult r = RunMovetrace({"/dev/stdin", "-v", "-l"}, setup);
    EXPECT_EQ(r.out, Expected("worked-v-l.fen"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

// ---------------------------------------------------------------------------
// Both streams into one: messages keep their place among the lines.

RunResult RunMerged(const std::vector<std::string>& args) {
    RunSetup setup;
    setup.dir = kFixtures;
    setup.stderrIntoStdout = true;
    return RunMovetrace(args, setup);
}

TEST(E2eOrder, WarningsComeBeforeTheLinesOfTheirGame) {
    const RunResult r = RunMerged({"invalid-move.pgn"});
    EXPECT_EQ(r.out, Expected("invalid-move.merged"));
    EXPECT_EQ(r.code, 0);
}

TEST(E2eOrder, LoadErrorComesAfterTheLinesOfEarlierGames) {
    const RunResult r = RunMerged({"three-games.pgn"});
    EXPECT_EQ(r.out, Expected("three-games.fen") + kLoadError + "11: Missing ')' after variation\n");
    EXPECT_EQ(r.code, 4);
}

TEST(E2eOrder, WithKeepGoingTheLoadErrorStandsBetweenTheGames) {
    const RunResult r = RunMerged({"three-games.pgn", "-k"});
    EXPECT_EQ(r.out, Expected("three-games.fen") + kLoadError + "11: Missing ')' after variation\n" +
                         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n");
    EXPECT_EQ(r.code, 4);
}

// ---------------------------------------------------------------------------
// Standard output that fails.

RunResult RunIntoDevFull(const std::vector<std::string>& args) {
    RunSetup setup;
    setup.dir = kFixtures;
    setup.stdoutPath = "/dev/full";
    return RunMovetrace(args, setup);
}

TEST(E2eOutput, FullDeviceGivesCode5) {
    const RunResult r = RunIntoDevFull({"worked.pgn", "-e"});
    EXPECT_EQ(r.err, "Error writing output: No space left on device\n");
    EXPECT_EQ(r.code, 5);
}

TEST(E2eOutput, FullDeviceStillShowsWarningsThenTheFailure) {
    const RunResult r = RunIntoDevFull({"invalid-move.pgn"});
    EXPECT_EQ(r.err,
              "Warning: Line 3: Invalid move: 2. \"Qz9\" -- game truncated\n"
              "Warning: Line 7: Invalid move: 2... \"Ke7\" -- game truncated\n"
              "Error writing output: No space left on device\n");
    EXPECT_EQ(r.code, 5);
}

// The failed output outranks the failed load: both are told, code 5.
TEST(E2eOutput, FullDeviceAndLoadError) {
    const RunResult r = RunIntoDevFull({"three-games.pgn"});
    EXPECT_EQ(r.err, kLoadError + "11: Missing ')' after variation\nError writing output: No space left on device\n");
    EXPECT_EQ(r.code, 5);
}

TEST(E2eOutput, NothingToWriteIsNoFailure) {
    const RunResult r = RunIntoDevFull({"no-moves.pgn"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

// A reader that goes away after the first line: the run ends without a
// message and without reading on (the broken last game is never reached).
class ClosedPipeTest : public ::testing::TestWithParam<bool> {};

TEST_P(ClosedPipeTest, EndsQuietly) {
    const bool sigpipeIgnored = GetParam();
    ScratchDir dir;
    std::string games;
    for (int i = 0; i < 20000; ++i) games += Fixture("worked.pgn") + "\n";
    games += Fixture("movetext-first.pgn");
    dir.Write("big.pgn", games);

    RunSetup setup;
    setup.dir = dir.Path();
    setup.inheritIgnoredSigpipe = sigpipeIgnored;
    const RunResult r = RunUntilFirstLine({"big.pgn"}, setup);
    const int code = r.code;

    EXPECT_EQ(r.out, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(r.err, "");
    if (sigpipeIgnored)
        EXPECT_EQ(code, 0);  // the write saw EPIPE
    else
        EXPECT_TRUE(code == 0 || code == 128 + SIGPIPE) << code;  // as a shell pipeline sees it
}

INSTANTIATE_TEST_SUITE_P(E2e, ClosedPipeTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SigpipeIgnored" : "SigpipeDefault"; });

}  // namespace
