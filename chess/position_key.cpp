/*
 * Writes a position's FEN fields, then replaces an en-passant square that allows no legal capture
 * with "-".
 */
#include "chess/position_key.h"

#include "chess/en_passant.h"

char* WritePositionKey(CFenWriter& fen, const CPosition& position, bool needlessEnPassant, char* p) {
    char* end = fen.WriteFenPosition(position, p);
    // The square is the field's last two characters: " e3" becomes " -".
    if (needlessEnPassant && end[-1] != '-') {
        // A field already "-" must not get here: stepping back two would eat its blank.
        end -= 2;
        *end++ = '-';
    }
    return end;
}

std::string PositionKey(const CPosition& position) {
    CFenWriter fen;
    char key[kPositionKeyRoom];
    const bool needless = position.epSquare != -1 && !HasLegalEnPassantCapture(position);
    // The returned end sets the length; bytes stored past it are left out.
    return std::string(key, WritePositionKey(fen, position, needless, key));
}
