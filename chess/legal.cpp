// Legal moves: pseudo-legal moves kept when they leave the mover's king safe.
//
// The test is copy and make: the move is made on a copy of the position and
// the copy asked whether the mover's king is attacked. Most moves cannot
// change the king's safety, and for them the answer is known without the
// copy; IsLegal tells them apart, and gives the copy's answer in every case.
#include <bit>

#include "chess/board_scan.h"
#include "chess/position.h"

uint64_t CPosition::PinAlong(int d, uint64_t occupied) const {
    const bool mover = whiteToMove;
    const uint64_t line = occupied & kRayMask[d][kingSquare[mover ? 1 : 0]];
    if (line == 0) return 0;
    const int shield = NearestAlong(d, line);
    if (!IsPieceOf(board[shield], mover)) return 0;
    const uint64_t beyond = occupied & kRayMask[d][shield];
    if (beyond == 0) return 0;
    const int code = board[NearestAlong(d, beyond)];
    return IsPieceOf(code, !mover) && SlidesAlong(code, d) ? uint64_t{1} << shield : 0;
}

uint64_t CPosition::PinAlong(int d) const { return PinAlong(d, Occupied()); }

// From the enemy sliders on the king's lines: a slider pins the piece of
// the side to move that stands alone between it and the king.
uint64_t CPosition::PinnedPieces() const {
    const bool mover = whiteToMove;
    const int king = kingSquare[mover ? 1 : 0];
    const int sign = mover ? -1 : 1;  // the sign of the enemy pieces
    const uint64_t queens = SquaresHolding(sign * QUEEN);
    uint64_t snipers = ((SquaresHolding(sign * ROOK) | queens) & kLineMask[static_cast<std::size_t>(king)]) |
                       ((SquaresHolding(sign * BISHOP) | queens) & kDiagonalMask[static_cast<std::size_t>(king)]);
    const uint64_t occupied = Occupied();
    uint64_t pinned = 0;
    for (; snipers != 0; snipers &= snipers - 1) {
        const int square = std::countr_zero(snipers);
        const uint32_t line = g_attackTable[static_cast<std::size_t>(king << 6 | square)];
        const uint64_t between = occupied & SquaresBetween(king, square, static_cast<int>(line & 7));
        if (between != 0 && (between & (between - 1)) == 0 && IsPieceOf(board[std::countr_zero(between)], mover))
            pinned |= between;
    }
    return pinned;
}

bool CPosition::IsLegal(Move move, const CheckFacts& known, const uint64_t* pinned) const {
    const bool mover = whiteToMove;
    const int from = move.From();
    const int to = move.To();
    const int code = board[from];
    if (IsPieceOf(code, mover)) {
        if (code == KING || code == -KING) {
            // A king step: the attack test lets rays pass through the king
            // on its origin and ignores what stands on the target, so the
            // destination can be asked about on this board. Castling, which
            // also moves a rook, is tried on a copy.
            if (!move.IsCastling()) return !IsSquareAttacked(mover, to);
        } else if (!((code == PAWN || code == -PAWN) && to == epSquare)) {
            // Any other piece changes only its origin and destination (en
            // passant also empties the square of the taken pawn). With the
            // king out of check, emptying an origin that is not pinned opens
            // no line to it, and the destination holds one of the mover's
            // own pieces: the king stays safe.
            if (!IsInCheck(known) && !(pinned != nullptr ? (*pinned >> from & 1) != 0 : IsPinned(from))) return true;
        }
    }
    return IsLegalOnCopy(move);
}

// Out of line, so that the common answers above need no room for a copy.
bool CPosition::IsLegalOnCopy(Move move) const {
    CPosition copy(*this);
    copy.MakeMove(move);
    return !copy.IsSquareAttacked(whiteToMove, copy.kingSquare[whiteToMove ? 1 : 0]);
}

void CPosition::FilterLegal(CMoveFrame& pseudo, CMoveFrame& out, bool inCheck) const {
    const CheckFacts known{CheckFacts::Of(inCheck), CheckFacts::kUnknown};
    const uint64_t pinned = PinnedPieces();
    const int count = pseudo.GetCount();
    for (int i = 0; i < count; ++i) {
        const Move move = pseudo.GetAt(i);
        if (IsLegal(move, known, &pinned)) out.Add(move);
    }
}

namespace {

// The pieces of the side not to move that attack the square `king` (that of
// the king of the side to move): the answer of the attack test, as a set.
uint64_t CheckersOf(const CPosition& position, int king) {
    const int sign = position.whiteToMove ? -1 : 1;  // the sign of the enemy pieces
    const auto reaching = [&](int type) {
        const int code = sign * type;
        return position.SquaresHolding(code) &
               kReachingOrigins[static_cast<std::size_t>(code + 6)][static_cast<std::size_t>(king)];
    };
    // A pawn's pushes are no attacks.
    const uint64_t kingFile = uint64_t{0x0101010101010101} << FileOf(king);
    uint64_t checkers = reaching(KNIGHT) | reaching(KING) | (reaching(PAWN) & ~kingFile);
    const uint64_t queens = position.SquaresHolding(sign * QUEEN);
    uint64_t sliders =
        ((position.SquaresHolding(sign * ROOK) | queens) & kLineMask[static_cast<std::size_t>(king)]) |
        ((position.SquaresHolding(sign * BISHOP) | queens) & kDiagonalMask[static_cast<std::size_t>(king)]);
    const uint64_t occupied = position.Occupied();
    for (; sliders != 0; sliders &= sliders - 1) {
        const int square = std::countr_zero(sliders);
        const uint32_t line = g_attackTable[static_cast<std::size_t>(king << 6 | square)];
        if ((occupied & SquaresBetween(king, square, static_cast<int>(line & 7))) == 0)
            checkers |= uint64_t{1} << square;
    }
    return checkers;
}

}  // namespace

// The king's own moves are tried first: they are the cheapest to test, and
// in check the likeliest to be legal.
bool CPosition::HasLegalMove(bool inCheck) const {
    CMoveList scratch(256, 2);
    CMoveFrame pseudo(scratch, 0);
    const int king = kingSquare[whiteToMove ? 1 : 0];
    // The destinations that the other moves may have; all squares but where
    // the check narrows them.
    uint64_t targets = ~uint64_t{0};
    if (king >= 0 && king < 64 && board[king] == (whiteToMove ? KING : -KING)) {
        GenerateKingMoves(king, pseudo);
        for (int i = 0; i < pseudo.GetCount(); ++i)
            if (IsLegal(pseudo.GetAt(i), CheckFacts{CheckFacts::Of(inCheck), CheckFacts::kUnknown}, nullptr))
                return true;
        pseudo.Clear();
        // In check, a move other than the king's ends the check only when it
        // takes the checking piece, stands between it and the king, or takes
        // en passant (which also empties a square), where the copy decides;
        // from two pieces only en passant can.
        const uint64_t checkers = inCheck ? CheckersOf(*this, king) : 0;
        if (checkers != 0) {
            const uint64_t enPassant = epSquare >= 0 && epSquare <= 63 ? uint64_t{1} << epSquare : 0;
            if ((checkers & (checkers - 1)) != 0) {
                targets = enPassant;
            } else {
                const int checker = std::countr_zero(checkers);
                const uint32_t line = g_attackTable[static_cast<std::size_t>(king << 6 | checker)];
                targets = checkers | enPassant;
                if ((line & kAttackQueen) != 0) targets |= SquaresBetween(king, checker, static_cast<int>(line & 7));
            }
            if (targets == 0) return false;
        }
    }
    GenerateMoves(pseudo);
    const CheckFacts known{CheckFacts::Of(inCheck), CheckFacts::kUnknown};
    const uint64_t pinned = PinnedPieces();
    for (int i = 0; i < pseudo.GetCount(); ++i) {
        const Move move = pseudo.GetAt(i);
        if ((targets >> move.To() & 1) != 0 && IsLegal(move, known, &pinned)) return true;
    }
    return false;
}

void CPosition::GenerateLegalMoves(CMoveFrame& frame) const {
    CMoveList scratch(256, 2);
    CMoveFrame pseudo(scratch, 0);
    GenerateMoves(pseudo);
    FilterLegal(pseudo, frame, IsInCheck());
}

void CPosition::GeneratePieceMoves(int pieceCode, CMoveFrame& frame) const {
    if (pieceCode == EMPTY || pieceCode < -KING || pieceCode > KING) return;
    for (uint64_t squares = SquaresHolding(pieceCode); squares != 0; squares &= squares - 1)
        GenerateMovesFrom(std::countr_zero(squares), pieceCode, frame);
}

void CPosition::GenerateLegalPieceMoves(int pieceCode, CMoveFrame& frame) const {
    CMoveList scratch(256, 2);
    CMoveFrame pseudo(scratch, 0);
    GeneratePieceMoves(pieceCode, pseudo);
    FilterLegal(pseudo, frame, IsInCheck());
}

// Without the copy: with the other side's king unattacked before the move,
// an attack on it afterwards has to come from what the move changed. Either
// the piece that lands on `to` attacks the king itself, or a line from the
// king opens through an emptied square (the origin, or the square of a pawn
// taken en passant) onto one of the mover's sliders. Moves that change more
// than that (castling, which also moves a rook, or taking a king) are made on
// a copy.
bool CPosition::GivesCheck(Move move) const {
    const int from = move.From();
    const int to = move.To();
    const int code = board[from];
    const bool mover = whiteToMove;
    const int king = kingSquare[mover ? 0 : 1];
    // Most moves are a plain move of a piece of the mover's (no castling,
    // promotion or en passant, and not onto the king) that lands where it
    // cannot reach the king even on an empty board, and opens no line: its
    // origin is on no line with the king, or no other slider of the mover's
    // of that line's kind stands on the king's ray through it.
    constexpr uint32_t kSpecialOrPromotion = Move::kSpecialFlag | 7u << 20;
    if ((move.Code() & kSpecialOrPromotion) == 0 && to != king && to != epSquare && IsPieceOf(code, mover) &&
        (g_attackTable[static_cast<std::size_t>(to << 6 | king)] & kPieceAttackBits[code + 6]) == 0) {
        const uint32_t line = g_attackTable[static_cast<std::size_t>(king << 6 | from)];
        if ((line & kAttackQueen) == 0) return false;
        const int d = static_cast<int>(line & 7);
        const int own = mover ? 1 : -1;
        const uint64_t sliders = SquaresHolding(own * QUEEN) | SquaresHolding(own * ((d & 1) != 0 ? BISHOP : ROOK));
        if ((sliders & ~(uint64_t{1} << from) &
             kRayMask[static_cast<std::size_t>(d)][static_cast<std::size_t>(king)]) == 0)
            return false;
    }

    const int sign = mover ? 1 : -1;
    const bool kingMove = code == KING || code == -KING;
    if (move.IsNull() || !IsPieceOf(code, mover) || from == to || PieceTypeOf(board[to]) == KING ||
        (kingMove && move.IsCastling()))
        return GivesCheckOnCopy(move);

    // The board after the move, as MakeMove leaves it.
    const bool pawn = code == PAWN || code == -PAWN;
    const int placed = pawn && move.IsPromotion() ? sign * move.Promotion() : code;
    const int taken = pawn && !move.IsPromotion() && to == epSquare ? to - 8 * sign : -1;
    return GivesCheckAlongLines(move, king, placed, taken);
}

// The rest of GivesCheck, out of line: most moves are answered above. The
// nearest piece from the king along direction d attacks it when it is a
// slider of the mover's that moves along d; it is found on the occupied
// squares of the board after the move.
bool CPosition::GivesCheckAlongLines(Move move, int king, int placed, int taken) const {
    const int from = move.From();
    const int to = move.To();
    const bool mover = whiteToMove;
    const uint32_t toward = g_attackTable[static_cast<std::size_t>(to << 6 | king)];
    const uint32_t kind = kPieceAttackBits[placed + 6];
    uint64_t occupied = (Occupied() | uint64_t{1} << to) & ~(uint64_t{1} << from);
    if (taken >= 0) occupied &= ~(uint64_t{1} << taken);
    auto sliderAlong = [&](int d) {
        const uint64_t line = occupied & kRayMask[d][static_cast<std::size_t>(king)];
        if (line == 0) return false;
        const int square = NearestAlong(d, line);
        const int piece = square == to ? placed : board[square];
        return IsPieceOf(piece, mover) && SlidesAlong(piece, d);
    };

    // The piece on `to`: a pawn, knight or king where its kind reaches the
    // king, a slider when it is also the nearest piece on its line.
    if ((toward & kind & kAttackStepping) != 0) return true;
    if ((toward & kind & ~kAttackStepping) != 0) {
        const uint32_t line = g_attackTable[static_cast<std::size_t>(king << 6 | to)];
        if (sliderAlong(static_cast<int>(line & 7))) return true;
    }
    // Lines opened through the emptied squares.
    for (int emptied : {from, taken}) {
        if (emptied < 0) continue;
        const uint32_t line = g_attackTable[static_cast<std::size_t>(king << 6 | emptied)];
        if ((line & kAttackQueen) != 0 && sliderAlong(static_cast<int>(line & 7))) return true;
    }
    return false;
}

bool CPosition::GivesCheckOnCopy(Move move) const {
    CPosition after(*this);
    after.MakeMove(move);
    return after.IsInCheck();
}
