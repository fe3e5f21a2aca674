// A main line of a million moves: knights going back and forth, so every
// fourth ply repeats the start position while the half-move clock and the
// full-move number keep growing.
#include "robustness/hostile.h"

namespace {

// The sanitizer build walks a shorter game, to stay within a few seconds.
const int kPlies = kSanitized ? 400000 : 1000000;

const char* const kShuffle[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};
const char* const kPlacement[4] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
    "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R",
    "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R",
    "rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR",
};

// 1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 ... with ten move numbers to a line.
std::string ShuffleGame(int plies) {
    std::string pgn = "[Event \"Shuffle\"]\n\n";
    pgn.reserve(static_cast<std::size_t>(plies) * 7);
    for (int p = 0; p < plies; ++p) {
        if (p % 2 == 0) pgn += std::to_string(p / 2 + 1) + ". ";
        pgn += kShuffle[p % 4];
        pgn += p % 20 == 19 ? '\n' : ' ';
    }
    pgn += "*\n";
    return pgn;
}

// The four position fields after p plies.
std::string Position(int p) { return std::string(kPlacement[p % 4]) + (p % 2 == 0 ? " w" : " b") + " KQkq -"; }

std::string FenAfter(int p) { return Position(p) + " " + std::to_string(p) + " " + std::to_string(1 + p / 2); }

std::string EpdAfter(int p, int plies) {
    std::string line = Position(p) + " fmvn " + std::to_string(1 + p / 2) + "; hmvc " + std::to_string(p) + ";";
    if (p < plies) line += std::string(" pm ") + kShuffle[p % 4] + ";";
    return line;
}

TEST(LongGame, FenLinesOfEveryPositionBeforeAMove) {
    ScratchDir dir;
    const RunResult r = RunOn(dir, "long.pgn", ShuffleGame(kPlies));
    std::vector<std::string> expected;
    for (int p = 0; p < kPlies; ++p) expected.push_back(FenAfter(p));
    EXPECT_TRUE(LinesAre(r.out, expected));
    EXPECT_EQ(expected.front(), kStartFen);
    if (!kSanitized) {
        EXPECT_EQ(expected.back(), "rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 999999 500000");
    }
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

TEST(LongGame, EpdLinesWithVariationsAndLeaves) {
    ScratchDir dir;
    const RunResult r = RunOn(dir, "long.pgn", ShuffleGame(kPlies), {"-e", "-v", "-l"});
    std::vector<std::string> expected;
    for (int p = 0; p <= kPlies; ++p) expected.push_back(EpdAfter(p, kPlies));
    EXPECT_TRUE(LinesAre(r.out, expected));
    EXPECT_EQ(expected.front(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - fmvn 1; hmvc 0; pm Nf3;");
    if (!kSanitized) {
        EXPECT_EQ(expected.back(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - fmvn 500001; hmvc 1000000;");
    }
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

}  // namespace
