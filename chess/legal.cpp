// Legal moves: pseudo-legal moves kept when they leave the mover's king safe.
//
// The test is copy and make: the move is made on a copy of the position and
// the copy asked whether the mover's king is attacked. Most moves cannot
// change the king's safety, and for them the answer is known without the
// copy; IsLegal tells them apart, and gives the copy's answer in every case.
#include "chess/board_scan.h"
#include "chess/position.h"

CPosition::KingSafety CPosition::GetKingSafety() const {
    KingSafety safety{IsInCheck(), 0};
    const bool mover = whiteToMove;
    const int king = kingSquare[mover ? 1 : 0];
    for (int d = 0; d < 8; ++d) {
        // Along each line from the king: the first piece, if it is the
        // mover's, is pinned when the next piece is an enemy slider that
        // moves along this line.
        const uint32_t sliders = SlidersAlong(d);
        const int step = kDirectionOffset[d];
        int square = king;
        int shield = -1;
        for (int n = kSquaresToEdge[d][king]; n > 0; --n) {
            square += step;
            const int code = board[square];
            if (code == EMPTY) continue;
            if (shield < 0) {
                if ((code > 0) != mover) break;
                shield = square;
                continue;
            }
            if ((code > 0) != mover && (kPieceAttackBits[code + 6] & sliders) != 0)
                safety.pinned |= uint64_t{1} << shield;
            break;
        }
    }
    return safety;
}

bool CPosition::ShieldsKing(int square) const {
    const bool mover = whiteToMove;
    const int king = kingSquare[mover ? 1 : 0];
    const uint32_t entry = g_attackTable[static_cast<std::size_t>(king << 6 | square)];
    if ((entry & kAttackQueen) == 0) return false;  // on no line with the king
    const int d = static_cast<int>(entry & 7);
    const uint64_t occupied = Occupancy(board);
    const uint64_t between = kRayMask[d][king] & ~kRayMask[d][square] & ~(uint64_t{1} << square);
    if ((occupied & between) != 0) return false;
    const uint64_t beyond = occupied & kRayMask[d][square];
    if (beyond == 0) return false;
    const int code = board[NearestAlong(d, beyond)];
    return (code > 0) != mover && (kPieceAttackBits[code + 6] & SlidersAlong(d)) != 0;
}

bool CPosition::IsLegal(Move move, const KingSafety* safety) const {
    const bool mover = whiteToMove;
    const int from = move.From();
    const int to = move.To();
    const int code = board[from];
    if (code != EMPTY && (code > 0) == mover) {
        if (code == KING || code == -KING) {
            // A king step: the attack test lets rays pass through the king
            // on its origin and ignores what stands on the target, so the
            // destination can be asked about on this board. Castling, which
            // also moves a rook, is tried on a copy.
            if (to - from != 2 && from - to != 2) return !IsSquareAttacked(mover, to);
        } else if (!((code == PAWN || code == -PAWN) && to == epSquare)) {
            // Any other piece changes only its origin and destination (en
            // passant also empties the square of the taken pawn). With the
            // king out of check, emptying an origin that shields the king
            // from no slider opens no line to it, and the destination holds
            // one of the mover's own pieces: the king stays safe.
            const bool shields = safety ? ((safety->pinned >> from) & 1) != 0 : ShieldsKing(from);
            if (!shields && !(safety ? safety->inCheck : IsInCheck())) return true;
        }
    }
    CPosition copy(*this);
    copy.MakeMove(move);
    return !copy.IsSquareAttacked(mover, copy.kingSquare[mover ? 1 : 0]);
}

void CPosition::FilterLegal(CMoveFrame& pseudo, CMoveFrame& out) const {
    const KingSafety safety = GetKingSafety();
    const int count = pseudo.GetCount();
    for (int i = 0; i < count; ++i) {
        const Move move = pseudo.GetAt(i);
        if (IsLegal(move, &safety)) out.Add(move);
    }
}

bool CPosition::HasLegalMove() const {
    CMoveList scratch(256, 2);
    CMoveFrame pseudo(scratch, 0);
    GenerateMoves(pseudo);
    const KingSafety safety = GetKingSafety();
    for (int i = 0; i < pseudo.GetCount(); ++i)
        if (IsLegal(pseudo.GetAt(i), &safety)) return true;
    return false;
}

void CPosition::GenerateLegalMoves(CMoveFrame& frame) const {
    CMoveList scratch(256, 2);
    CMoveFrame pseudo(scratch, 0);
    GenerateMoves(pseudo);
    FilterLegal(pseudo, frame);
}

void CPosition::GeneratePieceMoves(int pieceCode, CMoveFrame& frame) const {
    if (pieceCode == EMPTY || pieceCode < -KING || pieceCode > KING) return;
    for (int square = 0; square < 64; ++square) {
        if (board[square] == pieceCode) GenerateFor(square, pieceCode, frame);
    }
}

void CPosition::GenerateLegalPieceMoves(int pieceCode, CMoveFrame& frame) const {
    CMoveList scratch(256, 2);
    CMoveFrame pseudo(scratch, 0);
    GeneratePieceMoves(pieceCode, pseudo);
    FilterLegal(pseudo, frame);
}
