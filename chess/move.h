// Move: one move packed into an unsigned 32-bit code.
//
//   bits  0-5   destination square
//   bits  6-11  origin square
//   bits 12-14  moving piece type (1..6)
//   bit  15     special flag: en-passant capture, promotion, or castling
//               (a king's move with the flag)
//   bits 16-18  captured piece type (0 none; 1 for en passant)
//   bits 20-22  promotion piece type (0 none; 2..5)
//
// The code 0 is the null move: it stands for "no move" and, given to
// CPosition::MakeMove, passes the turn.
//
// Castling is written the same way by the rules of standard chess and of
// Chess960: the king's move from where it stands to where it lands, the
// g-file on the king's side and the c-file on the queen's, with the special
// flag (e1g1 for white's king-side castling in standard chess). The rook is
// the one of the castling right on that side (CPosition::castlingRook); it
// lands beside the king, on the f-file or the d-file. So the destination is
// always the king's square after the move, and in Chess960 it may be its
// origin too.
#pragma once

#include <cstdint>

class Move {
public:
    constexpr Move() = default;
    constexpr Move(uint32_t code) : m_code(code) {}  // NOLINT: codes convert freely

    static constexpr uint32_t kSpecialFlag = 1u << 15;

    // ((captured << 4 | moving) << 6 | from) << 6 | to, plus flag and promotion.
    static constexpr Move Make(int from, int to, int moving, int captured = 0, bool special = false,
                               int promotion = 0) {
        uint32_t code =
            ((static_cast<uint32_t>(captured) << 4 | static_cast<uint32_t>(moving)) << 6 | static_cast<uint32_t>(from))
                << 6 |
            static_cast<uint32_t>(to);
        if (special) code |= kSpecialFlag;
        code |= static_cast<uint32_t>(promotion) << 20;
        return Move(code);
    }

    constexpr uint32_t Code() const { return m_code; }
    constexpr bool IsNull() const { return m_code == 0; }
    constexpr int To() const { return static_cast<int>(m_code & 63); }
    constexpr int From() const { return static_cast<int>((m_code >> 6) & 63); }
    constexpr int Piece() const { return static_cast<int>((m_code >> 12) & 7); }
    constexpr bool IsSpecial() const { return (m_code & kSpecialFlag) != 0; }
    constexpr int Captured() const { return static_cast<int>((m_code >> 16) & 7); }
    constexpr int Promotion() const { return static_cast<int>((m_code >> 20) & 7); }
    constexpr bool IsPromotion() const { return Promotion() != 0; }
    // Pawn with the special flag and no promotion.
    constexpr bool IsEnPassant() const { return ((m_code >> 12) & 15) == 9 && Promotion() == 0; }
    // Castling: a king (type 6) with the special flag.
    constexpr bool IsCastling() const { return ((m_code >> 12) & 15) == 14; }
    // The castling right that a castling move uses, by its landing square:
    // 0 white king-side, 1 white queen-side, 2 black king-side, 3 black
    // queen-side (the order of CPosition::castling).
    constexpr int CastlingRight() const { return (To() >= 56 ? 2 : 0) + (IsKingSideCastling() ? 0 : 1); }
    // Castling on the king's side: the king lands on the g-file.
    constexpr bool IsKingSideCastling() const { return (To() & 7) == 6; }
    // The castling move of the king from `from` onto `to`.
    static constexpr Move Castling(int from, int to) { return Make(from, to, 6, 0, true); }

    friend constexpr bool operator==(Move a, Move b) { return a.m_code == b.m_code; }

private:
    uint32_t m_code = 0;
};
