// The pieces that FEN text is written from, for the writers of whole lines
// (CPosition and CFenWriter). Each writes at p and returns the end; none
// writes a terminating NUL.
#pragma once

#include <cstddef>
#include <cstdint>

class CPosition;

// The longest text: 64 letters and 7 slashes, " w KQkq e3", two counters;
// room for the rank writer's stores past the end of the last rank.
inline constexpr std::size_t kMaxFenLength = 71 + 10 + 2 * 12 + 8;

// One rank of the placement field: eight squares, the a-file first. Always
// stores eight bytes at p, of which the text is the first one to eight.
char* WriteFenRank(const int32_t* squares, char* p);
// The same text as eight bytes in memory order (the text, then filler), and
// its length; `occupied` has bit f set when file f holds a piece.
uint64_t FenRankText(const int32_t* squares, unsigned occupied, int& length);
// The side, castling and en-passant fields, each after a blank.
char* WriteFenState(const CPosition& position, char* p);
// The half-move clock and the full-move number, each after a blank.
char* WriteFenCounters(const CPosition& position, char* p);
