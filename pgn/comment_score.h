// Engine scores in the comments of games, as engines and servers write them,
// read in centipawns from the view of the side to move of the position they
// score.
//
// Three forms, each a comment of one move:
//  - an engine match (cutechess, fastchess): the comment begins with the
//    score and the search depth, "+0.35/12 0.51s", "-1.20/15", "0.00/0",
//    "+M5/30", "-M4/28": the position before the move, from the view of the
//    side that played it; "M" counts plies to mate;
//  - TCEC: the field "wv=" among the comment's comma-separated fields,
//    "wv=0.35", "wv=-1.20", "wv=M10", "wv=-M10": the position before the
//    move, from White's view; a mate in moves, for White or (with "-") for
//    Black;
//  - lichess: "[%eval 0.17]", "[%eval -1.20]", "[%eval #3]", "[%eval #-2]",
//    anywhere in the comment, a depth after a comma allowed ("[%eval
//    0.17,23]"): the position after the move, from White's view; a mate in
//    moves, for White when the number is above 0, for Black below.
//
// Pawns become centipawns by their digits as written, rounded half away from
// zero ("0.125" is 13, "-0.125" is -13); at most seven digits before the
// point. A mate becomes +-(32000 - plies to mate), as Stockfish's training
// data writes it: the side to move mating in N moves is 32000 - (2N - 1),
// being mated in N moves is -(32000 - 2N). A mate in 0, a mate of 32000
// plies or more, and anything else (a comment without a score where its form
// puts one, text after the score) give no score.
#pragma once

#include <optional>
#include <string_view>

inline constexpr int kMateScore = 32000;

// The engine-match form: the score from the view of the side that played the
// move.
std::optional<int> EngineMatchScore(std::string_view comment);
// TCEC's "wv=" field, from the view of the side that played the move
// (`whiteMoved`: White did).
std::optional<int> TcecScore(std::string_view comment, bool whiteMoved);
// lichess's "[%eval ...]", from the view of the side to move after the move
// (`whiteToMove`: White is).
std::optional<int> LichessEvalScore(std::string_view comment, bool whiteToMove);

// The score of a position from the comments next to it: the comment on the
// move played from it (`played`, with `whiteToMove` the side that plays it),
// by the engine-match form and then TCEC's; else the comment on the move
// that led to it (`reached`) by lichess's. An empty text stands for no
// comment.
std::optional<int> PositionScore(std::string_view played, std::string_view reached, bool whiteToMove);
