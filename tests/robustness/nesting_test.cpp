// Variations nested far beyond any real game: the load fails with its own
// message instead of exhausting the stack or memory; nesting up to the limit
// is read and walked like any other, and so are a thousand variations at one
// point.
#include "robustness/hostile.h"

namespace {

TEST(Nesting, AMillionOpenParenthesesFailTheLoad) {
    ScratchDir dir;
    const std::string pgn = "[Event \"deep\"]\n" + std::string(1000000, '(');
    const RunResult r = RunOn(dir, "deep.pgn", pgn);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error loading PGN: Error: Line 2: Variations nested too deeply\n");
    EXPECT_EQ(r.code, 4);
}

TEST(Nesting, TheErrorStopsTheRunAfterEarlierGames) {
    ScratchDir dir;
    const std::string pgn = "[Event \"first\"]\n1. e4 *\n\n[Event \"deep\"]\n\n1. e4 " + std::string(10001, '(') +
                            std::string(10001, ')') + " *\n";
    const RunResult r = RunOn(dir, "deep.pgn", pgn);
    EXPECT_EQ(r.out, std::string(kStartFen) + "\n");
    EXPECT_EQ(r.err, "Error loading PGN: Error: Line 6: Variations nested too deeply\n");
    EXPECT_EQ(r.code, 4);
}

// 10,000 empty variations, each inside the one before, are the deepest
// accepted. A variation opened where no move has been read hangs below the
// root, so the root ends with 10,000 empty containers. An empty variation
// holds no position, so with -v and -l only the first container is walked,
// as the main line, by its null move: the start position with black to move
// and a half-move clock of 1.
TEST(Nesting, TenThousandLevelsAreReadAndWalked) {
    constexpr int kLevels = 10000;
    ScratchDir dir;
    const std::string pgn = "[Event \"deep\"]\n" + std::string(kLevels, '(') + std::string(kLevels, ')') + " *\n";
    const RunResult r = RunOn(dir, "deep.pgn", pgn, {"-v", "-l"});
    EXPECT_TRUE(LinesAre(r.out, {kStartFen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 1 1"}));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

// A thousand variations at one point, far more than a move list holds
// without growing: the root's EPD line names every one of them.
TEST(Nesting, AThousandVariationsAtOneMove) {
    constexpr int kVariations = 1000;
    std::string pgn = "[Event \"wide\"]\n1. e4";
    for (int i = 0; i < kVariations; ++i) pgn += " (1. d4)";
    pgn += " e5 *\n";

    ScratchDir dir;
    const RunResult r = RunOn(dir, "wide.pgn", pgn, {"-e", "-v", "-l"});
    std::string root = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - fmvn 1; hmvc 0; pm e4; vm";
    for (int i = 0; i < kVariations; ++i) root += " d4";
    std::vector<std::string> expected{root + ";"};
    expected.resize(1 + kVariations, "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - fmvn 1; hmvc 0;");
    expected.push_back("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - fmvn 1; hmvc 0; pm e5;");
    expected.push_back("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - fmvn 2; hmvc 0;");
    EXPECT_TRUE(LinesAre(r.out, expected));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

}  // namespace
