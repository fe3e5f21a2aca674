#include "chess/en_passant.h"

#include "chess/geometry.h"

bool HasLegalEnPassantCapture(const CPosition& position) {
    const int target = position.epSquare;
    const bool white = position.whiteToMove;
    // The square is behind the pawn that made the double step: on the sixth
    // rank for White to take, on the third for Black.
    if (target < 0 || target > 63 || RankOf(target) != (white ? 5 : 2)) return false;
    const int sign = white ? 1 : -1;
    const int passed = target - 8 * sign;
    if (position.board[target] != EMPTY || position.board[passed] != -sign * PAWN) return false;
    for (const int side : {-1, 1}) {
        if (FileOf(passed) + side < 0 || FileOf(passed) + side > 7) continue;
        const int from = passed + side;
        if (position.board[from] != sign * PAWN) continue;
        CPosition after(position);
        after.MakeMove(Move::Make(from, target, PAWN, PAWN, true));
        if (!after.IsSquareAttacked(white, after.kingSquare[white ? 1 : 0])) return true;
    }
    return false;
}
