#include "chess/position.h"

#include <algorithm>
#include <array>

// Declared extern in the header, so that it has one definition.
constexpr int32_t kStartBoard[64] = {
    4,  2,  3,  5,  6,  3,  2,  4,   //
    1,  1,  1,  1,  1,  1,  1,  1,   //
    0,  0,  0,  0,  0,  0,  0,  0,   //
    0,  0,  0,  0,  0,  0,  0,  0,   //
    0,  0,  0,  0,  0,  0,  0,  0,   //
    0,  0,  0,  0,  0,  0,  0,  0,   //
    -1, -1, -1, -1, -1, -1, -1, -1,  //
    -4, -2, -3, -5, -6, -3, -2, -4,
};

namespace {

constexpr auto kStartSquareSets = [] {
    std::array<uint64_t, 13> sets{};
    for (int square = 0; square < 64; ++square)
        sets[static_cast<std::size_t>(kStartBoard[square] + 6)] |= uint64_t{1} << square;
    return sets;
}();

constexpr auto kStartSquareCodes = [] {
    std::array<int8_t, 64> codes{};
    for (int square = 0; square < 64; ++square)
        codes[static_cast<std::size_t>(square)] = static_cast<int8_t>(kStartBoard[square]);
    return codes;
}();

}  // namespace

CPosition::CPosition()
    : whiteToMove(true),
      castling{true, true, true, true},
      chess960(false),
      castlingRook{7, 0, 63, 56},
      epSquare(-1),
      halfMoveClock(0),
      fullMoveNumber(1),
      kingSquare{60, 4} {
    std::copy(std::begin(kStartBoard), std::end(kStartBoard), board);
    std::copy(kStartSquareSets.begin(), kStartSquareSets.end(), squareSets);
    std::copy(kStartSquareCodes.begin(), kStartSquareCodes.end(), squareCodes);
}

void CPosition::SyncSquareSets() {
    std::fill(std::begin(squareSets), std::end(squareSets), uint64_t{0});
    for (int square = 0; square < 64; ++square) {
        squareSets[board[square] + 6] |= uint64_t{1} << square;
        squareCodes[square] = static_cast<int8_t>(board[square]);
    }
}

namespace {

// Clears the castling right of a rook that leaves or is taken on its square
// (the corner, in standard chess).
inline void ClearRookRight(bool castling[4], const int8_t rooks[4], int rookCode, int square) {
    if (rookCode == ROOK) {
        if (square == rooks[0]) castling[0] = false;
        if (square == rooks[1]) castling[1] = false;
    } else if (rookCode == -ROOK) {
        if (square == rooks[2]) castling[2] = false;
        if (square == rooks[3]) castling[3] = false;
    }
}

// Castling moves the king and the rook of the right: the rook leaves its
// square for the one beside the king's landing square, whoever stood where
// before (the king is off its origin already, and lands last). The rook moves
// only while its right is set. In Chess960 the squares may coincide, so each
// is written in turn. Out of line: few moves castle.
[[gnu::noinline]] void MakeCastling(CPosition& position, Move move) {
    const int from = move.From();
    const int to = move.To();
    const int king = position.board[from];
    const bool white = king > 0;
    position.SetSquare(from, EMPTY);
    const int right = move.CastlingRight();
    if (position.castling[right]) {
        position.SetSquare(position.castlingRook[right], EMPTY);
        position.SetSquare((to & 56) + (move.IsKingSideCastling() ? 5 : 3), white ? ROOK : -ROOK);
    }
    position.kingSquare[white ? 1 : 0] = to;
    const int side = white ? 0 : 2;  // the K (or k) right; Q (or q) follows
    position.castling[side] = false;
    position.castling[side + 1] = false;
    if (move.Captured() != 0) {
        ClearRookRight(position.castling, position.castlingRook, position.board[to], to);
        position.halfMoveClock = 0;
    }
    position.SetSquare(to, king);
}

}  // namespace

void CPosition::MakeMove(Move move) {
    const int oldEp = epSquare;
    halfMoveClock += static_cast<int32_t>(halfMoveClock < kMaxCounter);
    epSquare = -1;
    const bool white = whiteToMove;
    whiteToMove = !white;

    if (move.IsNull()) return;
    fullMoveNumber += static_cast<int32_t>(!white & (fullMoveNumber < kMaxCounter));

    const int from = move.From();
    const int to = move.To();
    const int piece = board[from];
    int placed = piece;

    // Tests rather than a switch: the piece that moves is hard to foresee, and
    // most moves need none of the special cases below.
    const int type = PieceTypeOf(piece);
    if (type == PAWN) {
        halfMoveClock = 0;
        const int sign = piece > 0 ? 1 : -1;
        if (move.IsPromotion()) {
            placed = sign * move.Promotion();
        } else if (to == oldEp) {
            SetSquare(to - 8 * sign, EMPTY);
        }
        // Deliberate: the square is recorded whenever an enemy pawn stands beside, even a pinned one.
        if (to - from == 16 * sign) {
            if ((FileOf(to) < 7 && board[to + 1] == -piece) || (FileOf(to) > 0 && board[to - 1] == -piece))
                epSquare = to - 8 * sign;
        }
    } else if (type == ROOK) {
        ClearRookRight(castling, castlingRook, piece, from);
    } else if (type == KING) {
        if (move.IsCastling()) [[unlikely]] {
            MakeCastling(*this, move);
            return;
        }
        const int side = piece > 0 ? 0 : 2;  // the K (or k) right; Q (or q) follows
        kingSquare[piece > 0 ? 1 : 0] = to;
        castling[side] = false;
        castling[side + 1] = false;
    }

    if (move.Captured() != 0) {
        ClearRookRight(castling, castlingRook, board[to], to);
        halfMoveClock = 0;
    }

    // The origin empties, then the destination takes the piece (the two
    // writes of SetSquare, with what each square held known).
    const uint64_t fromBit = uint64_t{1} << from;
    const uint64_t toBit = uint64_t{1} << to;
    board[from] = EMPTY;
    squareCodes[from] = EMPTY;
    squareSets[piece + 6] ^= fromBit;
    squareSets[EMPTY + 6] ^= fromBit;
    const int target = board[to];
    board[to] = placed;
    squareCodes[to] = static_cast<int8_t>(placed);
    squareSets[target + 6] ^= toBit;
    squareSets[placed + 6] ^= toBit;
}
