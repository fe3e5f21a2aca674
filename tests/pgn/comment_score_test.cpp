// Engine scores read from the comments of games: each form, signs, mates
// both ways, rounding, the depth after a comma, and what gives no score.
#include "pgn/comment_score.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr std::optional<int> kNone = std::nullopt;

struct ScoreCase {
    const char* comment;
    std::optional<int> score;
};

// The engine-match form: the score of the side that played the move.
TEST(CommentScore, EngineMatch) {
    const ScoreCase cases[] = {
        {"+0.35/12 0.51s", 35},
        {"-1.20/15", -120},
        {"0.00/0", 0},
        {"-0.00/3", 0},
        {"0.51/17 1.2s, White wins by adjudication", 51},
        {"+1.50/20,", 150},
        {" \t-0.04/22 3s", -4},  // blanks before the score
        {"12/4 1s", 1200},       // whole pawns
        {"+327.66/40", 32766},
        {"9999999.99/1", 999999999},
        // Rounding half away from zero by the third decimal.
        {"0.125/9", 13},
        {"-0.125/9", -13},
        {"0.1249/9", 12},
        {"-0.1249999/9", -12},
        {"0.005/9", 1},
        {"-0.004/9", 0},
        {"1.5/9", 150},
        // Mates in plies: +-(32000 - plies).
        {"+M5/30 0.1s", 31995},
        {"M5/30", 31995},
        {"-M4/28", -31996},
        {"+M1/1", 31999},
        {"+M31999/1", 1},
        {"+M0/30", kNone},
        {"-M0/30", kNone},
        {"+M32000/1", kNone},
        {"+M/30", kNone},
        // No score: no depth, text after the score, another form, junk.
        {"book", kNone},
        {"", kNone},
        {"+0.35", kNone},
        {"+0.35/", kNone},
        {"+0.35/x", kNone},
        {"+0.35/12s", kNone},
        {"+0.35x/12", kNone},
        {"+.35/12", kNone},
        {"+0./12", kNone},
        {"++0.35/12", kNone},
        {"+-0.35/12", kNone},
        {"m5/30", kNone},
        {"(Nf3) +0.35/12", kNone},
        {"10000000.00/1", kNone},  // more than seven digits before the point
        {"d=28, wv=0.35", kNone},
        {"[%eval 0.17]", kNone},
    };
    for (const ScoreCase& c : cases) EXPECT_EQ(EngineMatchScore(c.comment), c.score) << c.comment;
}

// TCEC's wv: White's view, so Black's moves see it negated; mates in moves.
TEST(CommentScore, Tcec) {
    struct TcecCase {
        const char* comment;
        std::optional<int> whiteMoved, blackMoved;
    };
    const TcecCase cases[] = {
        {"d=28, sd=45, mt=1, pv=e4 e5, wv=0.35, R50=48, mb=+0+0+0+0+0,", 35, -35},
        {"wv=-1.20", -120, 120},
        {"d=1,wv=2.005", 201, -201},
        {"d=1, wv=0.00,", 0, 0},
        {"d=1, wv=+0.35, ", 35, -35},
        {"d=1, wv=0.35 , tb=0", 35, -35},
        // A mate in N moves for White (M) or Black (-M): 32000 - (2N - 1) for
        // the side that mates, -(32000 - 2N) for the side mated.
        {"d=1, wv=M10, R50=1", 31981, -31980},
        {"d=1, wv=-M10, R50=1", -31980, 31981},
        {"wv=M1", 31999, -31998},
        {"wv=M0", kNone, kNone},
        {"wv=-M0", kNone, kNone},
        {"wv=M16000", 1, kNone},  // 31999 plies for the side that mates, 32000 for the other
        {"wv=M15999", 3, -2},
        // No score.
        {"book, mb=+0+0+0+0+0,", kNone, kNone},
        {"d=28, sd=45", kNone, kNone},
        {"d=1, wv=", kNone, kNone},
        {"d=1, wv=0.35x, R50=1", kNone, kNone},
        {"d=1, wv=#9, R50=1", kNone, kNone},
        {"d=1, wv=book", kNone, kNone},
        {"d=1, xwv=0.35", kNone, kNone},
        {"d=1, pv=wv=0.35", kNone, kNone},
        // Only the first field named wv counts.
        {"wv=junk, wv=0.35", kNone, kNone},
    };
    for (const TcecCase& c : cases) {
        EXPECT_EQ(TcecScore(c.comment, true), c.whiteMoved) << c.comment;
        EXPECT_EQ(TcecScore(c.comment, false), c.blackMoved) << c.comment;
    }
}

// lichess's %eval: the position after the move, White's view; #N a mate in
// N moves, for White above 0, for Black below.
TEST(CommentScore, LichessEval) {
    struct EvalCase {
        const char* comment;
        std::optional<int> whiteToMove, blackToMove;
    };
    const EvalCase cases[] = {
        {"[%eval 0.17]", 17, -17},
        {" [%eval 0.17] [%clk 0:00:30] ", 17, -17},
        {"[%clk 0:00:30] [%eval -1.20]", -120, 120},
        {"[%eval 0.17,23]", 17, -17},
        {"[%eval -0.125,5]", -13, 13},
        {"[%eval +2.5]", 250, -250},
        {"Blunder. [%eval 5]", 500, -500},
        {"[%eval #3]", 31995, -31994},
        {"[%eval #-2]", -31996, 31997},
        {"[%eval #3,40]", 31995, -31994},
        {"[%eval #0]", kNone, kNone},
        {"[%eval #-0]", kNone, kNone},
        // No score.
        {"[%eval]", kNone, kNone},
        {"[%eval ]", kNone, kNone},
        {"[%eval 0.17 ]", kNone, kNone},
        {"[%eval 0.17", kNone, kNone},
        {"[%eval 0.17,]", kNone, kNone},
        {"[%eval 0.17,x]", kNone, kNone},
        {"[%eval abc]", kNone, kNone},
        {"[%eval M3]", kNone, kNone},
        {"[%evaluation 0.17]", kNone, kNone},
        {"[%clk 0:00:30]", kNone, kNone},
        {"+0.35/12", kNone, kNone},
    };
    for (const EvalCase& c : cases) {
        EXPECT_EQ(LichessEvalScore(c.comment, true), c.whiteToMove) << c.comment;
        EXPECT_EQ(LichessEvalScore(c.comment, false), c.blackToMove) << c.comment;
    }
}

// The order in which the forms are tried: the comment on the move played,
// engine match then TCEC, then the comment on the move that led there.
TEST(CommentScore, PositionScoreTriesTheFormsInOrder) {
    EXPECT_EQ(PositionScore("+0.35/12 wv=1.00", "[%eval 2.00]", false), 35);
    EXPECT_EQ(PositionScore("d=1, wv=1.00", "[%eval 2.00]", false), -100);
    EXPECT_EQ(PositionScore("book", "[%eval 2.00]", false), -200);
    EXPECT_EQ(PositionScore("", "[%eval 2.00]", true), 200);
    EXPECT_EQ(PositionScore("+0.35/12", "", true), 35);
    // A lichess comment on the move played scores the position after it,
    // not this one.
    EXPECT_EQ(PositionScore("[%eval 2.00]", "", true), kNone);
    EXPECT_EQ(PositionScore("", "", true), kNone);
}

}  // namespace
