#include "chess/uci.h"

#include <cstring>

#include "chess/piece_letters.h"
#include "chess/square.h"

char* WriteUciMove(const CPosition& position, Move move, char* p) {
    if (move.IsNull()) {
        std::memcpy(p, "0000", 4);
        return p + 4;
    }
    int to = move.To();
    // The rook of the right, read before the move is made: in Chess960 the
    // king "takes" it.
    if (position.chess960 && move.IsCastling()) to = position.castlingRook[move.CastlingRight()];
    p = WriteSquareText(p, move.From());
    p = WriteSquareText(p, to);
    if (move.IsPromotion()) *p++ = PieceCodeLetter(-move.Promotion());
    return p;
}
