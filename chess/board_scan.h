// Scanning the board along lines with sets of squares, one bit a square
// (bit n for square n; see CPosition::squareSets). With the masks of the
// squares beyond a square along each direction, the nearest piece in a
// direction is one bit scan instead of a walk over the empty squares in
// between.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "chess/geometry.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The squares beyond each square along each direction, up to the edge.
inline constexpr auto kRayMask = [] {
    std::array<std::array<uint64_t, 64>, 8> masks{};
    for (int d = 0; d < 8; ++d) {
        for (int square = 0; square < 64; ++square) {
            uint64_t mask = 0;
            int at = square;
            for (int n = kSquaresToEdge[d][square]; n > 0; --n) {
                at += kDirectionOffset[d];
                mask |= uint64_t{1} << at;
            }
            masks[d][square] = mask;
        }
    }
    return masks;
}();

// For each piece code and destination, every square from which a piece of
// that code could move there on an empty board: its attacks, and for a pawn
// also its pushes, one or two squares straight ahead.
constexpr auto kReachingOrigins = [] {
    std::array<std::array<uint64_t, 64>, 13> origins{};
    for (int code = -KING; code <= KING; ++code) {
        if (code == EMPTY) continue;
        const uint32_t kind = kPieceAttackBits[code + 6];
        for (int to = 0; to < 64; ++to) {
            uint64_t mask = 0;
            for (int from = 0; from < 64; ++from) {
                if ((g_attackTable[static_cast<std::size_t>(from << 6 | to)] & kind) != 0) mask |= uint64_t{1} << from;
                const int ahead = code == PAWN ? to - from : code == -PAWN ? from - to : 0;
                if (FileOf(from) == FileOf(to) && (ahead == 8 || ahead == 16)) mask |= uint64_t{1} << from;
            }
            origins[static_cast<std::size_t>(code + 6)][static_cast<std::size_t>(to)] = mask;
        }
    }
    return origins;
}();

// For each square, the squares from which a piece of the attack kind
// `kind` attacks it on an empty board.
constexpr std::array<uint64_t, 64> AttackOriginsOf(uint32_t kind) {
    std::array<uint64_t, 64> origins{};
    for (int to = 0; to < 64; ++to)
        for (int from = 0; from < 64; ++from)
            if ((g_attackTable[static_cast<std::size_t>(from << 6 | to)] & kind) != 0)
                origins[static_cast<std::size_t>(to)] |= uint64_t{1} << from;
    return origins;
}

inline constexpr auto kKnightOrigins = AttackOriginsOf(kAttackKnight);
inline constexpr auto kKingOrigins = AttackOriginsOf(kAttackKing);
inline constexpr auto kWhitePawnOrigins = AttackOriginsOf(kAttackWhitePawn);
inline constexpr auto kBlackPawnOrigins = AttackOriginsOf(kAttackBlackPawn);
// The squares along the ranks and files through each square, and along its
// diagonals (the square itself not included).
inline constexpr auto kLineMask = AttackOriginsOf(kAttackRook);
inline constexpr auto kDiagonalMask = AttackOriginsOf(kAttackBishop);

// The squares strictly between two squares on one line (a rank, file or
// diagonal), where `d` is the direction from `from` toward `to` as the attack
// table gives it.
inline uint64_t SquaresBetween(int from, int to, int d) {
    return kRayMask[d][static_cast<std::size_t>(from)] & ~kRayMask[d][static_cast<std::size_t>(to)] &
           ~(uint64_t{1} << to);
}

// The squares from one square to another of the same rank, both included.
constexpr uint64_t SquaresFromTo(int from, int to) {
    const int low = from < to ? from : to, high = from < to ? to : from;
    return (~uint64_t{0} >> (63 - high)) & (~uint64_t{0} << low);
}

#if defined(__SSE2__)
// The codes of 16 squares as 16 bytes. The packs saturate, so every code of
// -6..6 stays itself and no other code becomes 0.
inline __m128i PackSquares(const int32_t* squares) {
    const __m128i* p = reinterpret_cast<const __m128i*>(squares);
    const __m128i low = _mm_packs_epi32(_mm_loadu_si128(p), _mm_loadu_si128(p + 1));
    const __m128i high = _mm_packs_epi32(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3));
    return _mm_packs_epi16(low, high);
}
#endif

// The nearest square of `squares` along direction d from a square, where
// `squares` holds only squares of that ray and is not empty. Directions 0-3
// step up the board (positive offsets), 4-7 down.
inline int NearestAlong(int d, uint64_t squares) {
    return d < 4 ? std::countr_zero(squares) : 63 - std::countl_zero(squares);
}
