// Legal moves: pseudo-legal moves kept when they leave the mover's king safe,
// tested by copy and make.
#include "chess/position.h"

void CPosition::FilterLegal(CMoveFrame& pseudo, CMoveFrame& out) const {
    const bool mover = whiteToMove;
    const int count = pseudo.GetCount();
    for (int i = 0; i < count; ++i) {
        const Move move = pseudo.GetAt(i);
        CPosition copy(*this);
        copy.MakeMove(move);
        if (!copy.IsSquareAttacked(mover, copy.kingSquare[mover ? 1 : 0])) out.Add(move);
    }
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
