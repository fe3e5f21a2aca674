// Numbers far beyond any integer type in move numbers, glyphs and FEN
// counters, and the FEN reader's limit of sixteen pieces a side.
#include "robustness/hostile.h"

namespace {

const std::string k100Digits = "1" + std::string(99, '7');

// Move numbers are passed over and glyph numbers saturate: neither changes
// the positions.
TEST(BigNumbers, MoveNumbersAndGlyphs) {
    const std::string pgn = "[Event \"x\"]\n" + k100Digits + ". e4 $" + k100Digits + " " + k100Digits + "... e5 $" +
                            std::string(100, '0') + "1 " + std::string(100, '9') + ". Nf3 *\n";
    ScratchDir dir;
    const RunResult r = RunOn(dir, "numbers.pgn", pgn);
    EXPECT_EQ(r.out, std::string(kStartFen) + "\n" + kAfterE4Fen +
                         "\nrnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

// Both counters of a FEN tag saturate at the largest int and stay there as
// moves are played.
TEST(BigNumbers, FenCounters) {
    const std::string pgn = "[FEN \"8/8/8/8/8/8/8/K6k w - - " + k100Digits + " " + k100Digits +
                            "\"]\n\n1. Kb2 Kg2 *\n\n"
                            "[FEN \"8/8/8/8/8/8/8/K6k b - - " +
                            k100Digits + " " + std::string(99, '0') + "5\"]\n\n1... Kg2 *\n";
    ScratchDir dir;
    const RunResult fen = RunOn(dir, "counters.pgn", pgn, {"-l"});
    EXPECT_EQ(fen.out,
              "8/8/8/8/8/8/8/K6k w - - 2147483647 2147483647\n"
              "8/8/8/8/8/8/1K6/7k b - - 2147483647 2147483647\n"
              "8/8/8/8/8/8/1K4k1/8 w - - 2147483647 2147483647\n"
              "8/8/8/8/8/8/8/K6k b - - 2147483647 5\n"
              "8/8/8/8/8/8/6k1/K7 w - - 2147483647 6\n");
    EXPECT_EQ(fen.err, "");
    EXPECT_EQ(fen.code, 0);

    const RunResult epd = RunOn(dir, "counters.pgn", pgn, {"-e", "-s"});
    EXPECT_EQ(epd.out,
              "8/8/8/8/8/8/8/K6k w - - fmvn 2147483647; hmvc 2147483647; pm Kb2;\n"
              "8/8/8/8/8/8/1K6/7k b - - fmvn 2147483647; hmvc 2147483647; pm Kg2;\n");
    EXPECT_EQ(epd.code, 0);
}

// Fifteen queens and a king a side, the most that the FEN reader accepts.
// The queens of a2 and b2 both reach a3, but b2 is pinned to its king by the
// queen on g7, so Qa3 names one move; a7 and b7 both reach a6, so Qa6 is
// ambiguous and the move needs its file.
TEST(BigNumbers, FifteenQueensASide) {
    const std::string pgn =
        "[FEN \"qqqqqqqk/qqqqqqqq/8/8/8/8/QQQQQQQQ/KQQQQQQQ w - - 0 1\"]\n\n1. Qa3 Qa7a6 *\n\n"
        "[FEN \"qqqqqqqk/qqqqqqqq/8/8/8/8/QQQQQQQQ/KQQQQQQQ w - - 0 1\"]\n\n1. Qa3 Qa6 *\n";
    const std::string start = "qqqqqqqk/qqqqqqqq/8/8/8/8/QQQQQQQQ/KQQQQQQQ w - - 0 1\n";
    const std::string afterQa3 = "qqqqqqqk/qqqqqqqq/8/8/8/Q7/1QQQQQQQ/KQQQQQQQ b - - 1 1\n";
    ScratchDir dir;
    const RunResult fen = RunOn(dir, "queens.pgn", pgn, {"-l"});
    EXPECT_EQ(fen.out,
              start + afterQa3 + "qqqqqqqk/1qqqqqqq/q7/8/8/Q7/1QQQQQQQ/KQQQQQQQ w - - 2 2\n" + start + afterQa3);
    EXPECT_EQ(fen.err, "Warning: Line 7: Invalid move: 1... \"Qa6\" -- game truncated\n");
    EXPECT_EQ(fen.code, 0);

    const RunResult epd = RunOn(dir, "queens.pgn", pgn, {"-e", "-s"});
    EXPECT_EQ(epd.out,
              "qqqqqqqk/qqqqqqqq/8/8/8/8/QQQQQQQQ/KQQQQQQQ w - - fmvn 1; hmvc 0; pm Qa3;\n"
              "qqqqqqqk/qqqqqqqq/8/8/8/Q7/1QQQQQQQ/KQQQQQQQ b - - fmvn 1; hmvc 1; pm Qaa6;\n");
    EXPECT_EQ(epd.code, 0);
}

// One queen more, and White has seventeen pieces.
TEST(BigNumbers, SeventeenPiecesASideAreRefused) {
    ScratchDir dir;
    const RunResult r = RunOn(dir, "too-many.pgn",
                              "[Event \"x\"]\n"
                              "[FEN \"qqqqqqqk/qqqqqqqq/8/8/8/Q7/QQQQQQQQ/KQQQQQQQ w - - 0 1\"]\n\n*\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error loading PGN: Error: Line 4: Invalid start position\n");
    EXPECT_EQ(r.code, 4);
}

}  // namespace
