#include "chess/position.h"

#include <algorithm>

const int32_t kStartBoard[64] = {
    4,  2,  3,  5,  6,  3,  2,  4,   //
    1,  1,  1,  1,  1,  1,  1,  1,   //
    0,  0,  0,  0,  0,  0,  0,  0,   //
    0,  0,  0,  0,  0,  0,  0,  0,   //
    0,  0,  0,  0,  0,  0,  0,  0,   //
    0,  0,  0,  0,  0,  0,  0,  0,   //
    -1, -1, -1, -1, -1, -1, -1, -1,  //
    -4, -2, -3, -5, -6, -3, -2, -4,
};

CPosition::CPosition()
    : whiteToMove(true), castling{true, true, true, true}, epSquare(-1), halfMoveClock(0),
      fullMoveNumber(1), kingSquare{60, 4} {
    std::copy(std::begin(kStartBoard), std::end(kStartBoard), board);
}

namespace {

// Counters saturate instead of overflowing, whatever a FEN text or a very long
// game asks of them.
constexpr int32_t kMaxCounter = 2147483647;

// Clears the castling right of a rook that leaves or is taken on its corner.
inline void ClearCornerRight(bool castling[4], int rookCode, int square) {
    if (rookCode == ROOK) {
        if (square == 7) castling[0] = false;
        if (square == 0) castling[1] = false;
    } else if (rookCode == -ROOK) {
        if (square == 63) castling[2] = false;
        if (square == 56) castling[3] = false;
    }
}

}  // namespace

void CPosition::MakeMove(Move move) {
    const int oldEp = epSquare;
    if (halfMoveClock < kMaxCounter) ++halfMoveClock;
    epSquare = -1;

    if (move.IsNull()) {
        whiteToMove = !whiteToMove;
        return;
    }

    const int from = move.From();
    const int to = move.To();
    const int piece = board[from];
    board[from] = EMPTY;
    int placed = piece;

    switch (piece) {
        case PAWN:
            halfMoveClock = 0;
            if (move.IsPromotion()) {
                placed = move.Promotion();
            } else if (to == oldEp) {
                board[to - 8] = EMPTY;
            }
            if (to - from == 16) {
                if ((FileOf(to) < 7 && board[to + 1] == -PAWN) || (FileOf(to) > 0 && board[to - 1] == -PAWN))
                    epSquare = to - 8;
            }
            break;
        case -PAWN:
            halfMoveClock = 0;
            if (move.IsPromotion()) {
                placed = -move.Promotion();
            } else if (to == oldEp) {
                board[to + 8] = EMPTY;
            }
            if (to - from == -16) {
                if ((FileOf(to) < 7 && board[to + 1] == PAWN) || (FileOf(to) > 0 && board[to - 1] == PAWN))
                    epSquare = to + 8;
            }
            break;
        case ROOK:
        case -ROOK:
            ClearCornerRight(castling, piece, from);
            break;
        case KING:
            kingSquare[1] = to;
            if (castling[0]) {
                if (to - from == 2) {
                    board[from + 1] = ROOK;
                    board[7] = EMPTY;
                }
                castling[0] = false;
            }
            if (castling[1]) {
                if (to - from == -2) {
                    board[from - 1] = ROOK;
                    board[0] = EMPTY;
                }
                castling[1] = false;
            }
            break;
        case -KING:
            kingSquare[0] = to;
            if (castling[2]) {
                if (to - from == 2) {
                    board[from + 1] = -ROOK;
                    board[63] = EMPTY;
                }
                castling[2] = false;
            }
            if (castling[3]) {
                if (to - from == -2) {
                    board[from - 1] = -ROOK;
                    board[56] = EMPTY;
                }
                castling[3] = false;
            }
            break;
        default:
            break;
    }

    if (move.Captured() != 0) {
        ClearCornerRight(castling, board[to], to);
        halfMoveClock = 0;
    }

    whiteToMove = !whiteToMove;
    if (whiteToMove && fullMoveNumber < kMaxCounter) ++fullMoveNumber;
    board[to] = placed;
}
