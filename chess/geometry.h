// Board geometry shared by move generation and the attack test.
//
// Squares are 0..63, index = rank * 8 + file, a1 = 0, h1 = 7, a8 = 56.
// Piece codes: 0 empty, 1 pawn .. 6 king; positive white, negative black.
#pragma once

#include <array>
#include <cstdint>

enum PieceType { EMPTY = 0, PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6 };

constexpr int RankOf(int square) { return square >> 3; }
constexpr int FileOf(int square) { return square & 7; }
// The piece type of a piece code, whatever its colour.
constexpr int PieceTypeOf(int code) { return code < 0 ? -code : code; }
// Whether the code is a piece of the given colour (never true of an empty square).
// Without a branch on the colour, which alternates from move to move.
constexpr bool IsPieceOf(int code, bool white) { return (white ? code : -code) > 0; }

// Square offset of one step along each ray direction:
// 0 east, 1 north-east, 2 north, 3 north-west, 4 west, 5 south-west, 6 south, 7 south-east.
inline constexpr int kDirectionOffset[8] = {+1, +9, +8, +7, -1, -9, -8, -7};

// Steps a ray can take from a square in a direction before leaving the board.
inline constexpr auto kSquaresToEdge = [] {
    std::array<std::array<int, 64>, 8> t{};
    for (int sq = 0; sq < 64; ++sq) {
        int r = RankOf(sq), f = FileOf(sq);
        auto min = [](int a, int b) { return a < b ? a : b; };
        t[0][sq] = 7 - f;
        t[1][sq] = min(7 - f, 7 - r);
        t[2][sq] = 7 - r;
        t[3][sq] = min(f, 7 - r);
        t[4][sq] = f;
        t[5][sq] = min(f, r);
        t[6][sq] = r;
        t[7][sq] = min(7 - f, r);
    }
    return t;
}();

// Attack kinds, indexed by piece code + 6.
inline constexpr uint32_t kAttackBlackPawn = 0x008;
inline constexpr uint32_t kAttackWhitePawn = 0x010;
inline constexpr uint32_t kAttackKnight = 0x020;
inline constexpr uint32_t kAttackBishop = 0x040;
inline constexpr uint32_t kAttackRook = 0x080;
inline constexpr uint32_t kAttackQueen = 0x100;
inline constexpr uint32_t kAttackKing = 0x200;
inline constexpr uint32_t kAttackStepping = kAttackKing | kAttackKnight | kAttackWhitePawn | kAttackBlackPawn;

// The kinds of slider that move along a ray direction: odd directions are
// diagonals, even ones ranks and files.
constexpr uint32_t SlidersAlong(int direction) {
    return (direction & 1) ? (kAttackBishop | kAttackQueen) : (kAttackRook | kAttackQueen);
}

inline constexpr uint32_t kPieceAttackBits[13] = {
    kAttackKing,      kAttackQueen,  kAttackRook,   kAttackBishop, kAttackKnight, kAttackBlackPawn, 0,
    kAttackWhitePawn, kAttackKnight, kAttackBishop, kAttackRook,   kAttackQueen,  kAttackKing,
};

// Whether the piece (of either colour) is a slider that moves along direction d.
constexpr bool SlidesAlong(int code, int direction) {
    return (kPieceAttackBits[code + 6] & SlidersAlong(direction)) != 0;
}

// Fills a 64 x 64 table indexed by (from << 6) | to: bits 3-9 hold the kinds of
// piece that, on from, attack to on an empty board; bits 0-2 the direction from
// from toward to when they share a line.
constexpr std::array<uint32_t, 4096> BuildAttackTable() {
    std::array<uint32_t, 4096> table{};
    for (int from = 0; from < 64; ++from) {
        for (int to = 0; to < 64; ++to) {
            int dr = RankOf(to) - RankOf(from);
            int df = FileOf(to) - FileOf(from);
            uint32_t entry = 0;
            const uint32_t lineKinds = kAttackRook | kAttackQueen;
            const uint32_t diagKinds = kAttackBishop | kAttackQueen;
            if (dr == 0 && df == 0) {
                entry = 0;
            } else if (dr == 0) {
                entry = lineKinds | (df > 0 ? 0u : 4u);
            } else if (df == 0) {
                entry = lineKinds | (dr > 0 ? 2u : 6u);
            } else if (dr == df) {
                entry = dr > 0 ? (diagKinds | (dr == 1 ? kAttackWhitePawn : 0) | 1u)
                               : (diagKinds | (dr == -1 ? kAttackBlackPawn : 0) | 5u);
            } else if (dr == -df) {
                entry = dr > 0 ? (diagKinds | (dr == 1 ? kAttackWhitePawn : 0) | 3u)
                               : (diagKinds | (dr == -1 ? kAttackBlackPawn : 0) | 7u);
            } else {
                int adr = dr < 0 ? -dr : dr, adf = df < 0 ? -df : df;
                if ((adr == 1 && adf == 2) || (adr == 2 && adf == 1)) entry = kAttackKnight;
            }
            int adr = dr < 0 ? -dr : dr, adf = df < 0 ? -df : df;
            if (adr <= 1 && adf <= 1 && (adr | adf) != 0) entry |= kAttackKing;
            table[static_cast<std::size_t>(from << 6 | to)] = entry;
        }
    }
    return table;
}

// Built once, when the program is compiled, and read-only from then on.
inline constexpr std::array<uint32_t, 4096> g_attackTable = BuildAttackTable();
