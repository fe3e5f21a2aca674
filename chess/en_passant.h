// Whether the en-passant square of a position is one on which a capture can
// be made: the position records the square after every double step that
// lands beside an enemy pawn, pinned or not, and a FEN text may give any
// square at all.
#pragma once

#include "chess/position.h"

// True when a pawn of the side to move can take en passant on the position's
// en-passant square: the square is empty, a pawn of the other side stands
// in front of it (the pawn that made the double step), and a pawn of the
// side to move beside that pawn takes it without leaving its own king in
// check.
bool HasLegalEnPassantCapture(const CPosition& position);
