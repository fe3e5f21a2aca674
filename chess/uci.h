// Moves as UCI text: the origin square, the destination square, and for a
// promotion the lower-case letter of the new piece ("e2e4", "e7e8q").
//
// Castling is the king's move onto its landing square in standard chess
// ("e1g1"), and onto the square of the rook it castles with in Chess960
// ("e1h1", "b1a1"), as engines read each rule set. The null move is "0000".
#pragma once

#include <cstddef>

#include "chess/move.h"
#include "chess/position.h"

// The longest text: four square letters and a promotion letter.
inline constexpr std::size_t kMaxUciLength = 5;

// Writes the move, played in `position`, at p; returns the end.
char* WriteUciMove(const CPosition& position, Move move, char* p);
