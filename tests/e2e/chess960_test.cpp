// End-to-end: Chess960 games read and written (X-FEN and Shredder-FEN
// castling fields, castling with the rook of each right, rights lost), and
// games of other variants refused by name; standard output, standard error
// and the exit code compared exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "run_binary.h"
#include "scratch_dir.h"

namespace {

const std::string kLoadError = "Error loading PGN: Error: Line ";

class VariantTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(VariantTest, MatchesExactly) { ExpectOutputCase(GetParam()); }

const std::string kRefusedCastling =
    "Warning: Line 5: Invalid move: 1. \"O-O-O\" -- game truncated\n"
    "Warning: Line 11: Invalid move: 1. \"O-O\" -- game truncated\n"
    "Warning: Line 17: Invalid move: 1. \"O-O-O\" -- game truncated\n"
    "Warning: Line 23: Invalid move: 1. \"O-O-O\" -- game truncated\n"
    "Warning: Line 29: Invalid move: 1. \"Kxg1\" -- game truncated\n";

const std::string kRefusedVariants =
    kLoadError + "41: Invalid start position\n" + kLoadError + "47: Invalid start position\n" + kLoadError +
    "53: Invalid start position\n" + kLoadError + "59: Invalid start position\n" + kLoadError +
    "64: Unsupported variant \"Crazyhouse\"\n" + kLoadError + "75: Unsupported variant \"Three-check\"\n";

const OutputCase kVariantCases[] = {
    // Castling from b1 on the queen's side (Shredder-FEN), from g1 where the
    // king stands, king and rook swapping, the rook on the king's landing
    // square, castling that checks; rights lost by a rook move and by a
    // capture; an inner rook written by its file letter until it becomes
    // the outermost.
    {"Chess960Epd", {"-e", "-l"}, "chess960.pgn", "chess960-e-l.epd", "", 0},
    {"Chess960Fen", {}, "chess960.pgn", "chess960.fen", "", 0},
    {"Chess960BlackToMove", {"-b", "-e"}, "chess960.pgn", "chess960-b-e.epd", "", 0},
    // Castling refused: the rook's way blocked, a crossed square attacked,
    // the landing square attacked only once the rook has moved, no right on
    // that side, the king's move onto its rook.
    {"Chess960CastlingRefused", {"-e", "-l"}, "chess960-refused.pgn", "chess960-refused-e-l.epd", kRefusedCastling, 0},
    // The variant names: Chess960 in several spellings and from a
    // Shredder-FEN field alone (the start needs Chess960 rules); the
    // standard names read the same start by the standard rules and refuse
    // it; other variants are refused by name, and -k goes on after them.
    {"VariantNamesKeepGoing", {"-e", "-k"}, "variants.pgn", "variants-e-k.epd", kRefusedVariants, 4},
    {"UnsupportedVariantEndsTheRun",
     {"-e"},
     "variants.pgn",
     "variants-e.epd",
     kLoadError + "41: Invalid start position\n",
     4},
};

INSTANTIATE_TEST_SUITE_P(E2e, VariantTest, ::testing::ValuesIn(kVariantCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(E2eVariants, CrazyhouseFirstWritesNothingOfIt) {
    ScratchDir dir;
    const std::string path = dir.Write("zh.pgn",
                                       "[Event \"zh\"]\n[Variant \"Crazyhouse\"]\n\n1. e4 e5 2. Nf3 Nc6 3. N@e5 *\n\n"
                                       "[Event \"next\"]\n\n1. d4 *\n");
    const RunResult plain = RunMovetrace({path}, dir.Path());
    EXPECT_EQ(plain.out, "");
    EXPECT_EQ(plain.err, kLoadError + "4: Unsupported variant \"Crazyhouse\"\n");
    EXPECT_EQ(plain.code, 4);
    const RunResult keepGoing = RunMovetrace({path, "-k"}, dir.Path());
    EXPECT_EQ(keepGoing.out, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n");
    EXPECT_EQ(keepGoing.err, plain.err);
    EXPECT_EQ(keepGoing.code, 4);
}

// A game marked as Chess960 that starts from the standard array, or from a
// FEN tag with the rooks in the corners, writes what the same game unmarked
// writes: every castling, with its check and mate suffixes, and every
// castling field.
TEST(E2eVariants, Chess960FromTheStandardArrayWritesWhatStandardChessWrites) {
    ScratchDir dir;
    for (const char* fixture : {"castling.pgn", "fen-start.pgn", "worked.pgn", "nested.pgn"}) {
        SCOPED_TRACE(fixture);
        std::string marked = Fixture(fixture);
        for (std::size_t at = 0; (at = marked.find("[Event", at)) != std::string::npos; at += 30)
            marked.insert(at, "[Variant \"Chess960\"]\n");
        const std::string path = dir.Write("marked.pgn", marked);
        for (const std::vector<std::string>& switches :
             {std::vector<std::string>{}, {"-e", "-v", "-l"}, {"-v", "-l"}, {"-e"}}) {
            std::vector<std::string> standardArgs{kFixtures + "/" + fixture}, markedArgs{path};
            standardArgs.insert(standardArgs.end(), switches.begin(), switches.end());
            markedArgs.insert(markedArgs.end(), switches.begin(), switches.end());
            const RunResult standard = RunMovetrace(standardArgs, dir.Path());
            const RunResult chess960 = RunMovetrace(markedArgs, dir.Path());
            EXPECT_EQ(chess960.out, standard.out);
            EXPECT_EQ(chess960.code, standard.code);
            EXPECT_FALSE(standard.out.empty());
        }
    }
}

}  // namespace
