// Which positions of a game are written, beyond the side to move (-w, -b)
// and the final positions of the lines (-l): the ply window (--min-ply,
// --max-ply) and quiet positions (--quiet-positions). The tests apply after
// -w, -b and -l, to every output format, and change nothing else.
#pragma once

#include <cstdint>
#include <limits>

#include "chess/move.h"
#include "chess/position.h"

// The position's game ply as its FEN text gives it: 2 x (full-move number -
// 1), plus 1 when Black is to move. The start position is ply 0; a game from
// a FEN tag counts from that text's move number.
inline std::int64_t GamePly(const CPosition& position) {
    return 2 * (static_cast<std::int64_t>(position.GetFullMoveNumber()) - 1) + (position.IsWhiteToMove() ? 0 : 1);
}

// Quiet: the side to move is not in check, and the move played from the
// position (the null move for none) neither captures, en passant included,
// nor promotes.
inline bool IsQuietPosition(bool inCheck, Move played) {
    return !inCheck && (played.IsNull() || (played.Captured() == 0 && !played.IsPromotion()));
}

struct PositionFilter {
    static constexpr std::int64_t kNoMaxPly = std::numeric_limits<std::int64_t>::max();

    std::int64_t minPly = 0;          // --min-ply: kept when minPly <= ply
    std::int64_t maxPly = kNoMaxPly;  // --max-ply: kept when ply <= maxPly
    bool quietOnly = false;           // --quiet-positions

    // Whether the filter keeps every position.
    constexpr bool KeepsAll() const { return minPly <= 0 && maxPly == kNoMaxPly && !quietOnly; }
    // Whether it keeps the position from which `played` is played (the null
    // move for none); check is asked of the position only when it matters.
    bool Keeps(const CPosition& position, const CheckFacts& check, Move played) const {
        const std::int64_t ply = GamePly(position);
        if (ply < minPly || ply > maxPly) return false;
        return !quietOnly || IsQuietPosition(position.IsInCheck(check), played);
    }
};
