// Pseudo-legal move generation and the attack test.
//
// Moves come out by origin square a1..h8 and, for each piece, in a fixed order
// of directions; the legal lists and the SAN reader rely on that order.
#include <array>
#include <bit>

#include "chess/board_scan.h"
#include "chess/position.h"

namespace {

// A pawn's move onto its last rank, once for each piece it can become, in
// the order queen, rook, bishop, knight.
inline void AddPromotions(int from, int to, int captured, CMoveFrame& frame) {
    for (int promotion = QUEEN; promotion >= KNIGHT; --promotion)
        frame.Add(Move::Make(from, to, PAWN, captured, true, promotion));
}

constexpr int kBishopDirections[4] = {1, 3, 5, 7};
constexpr int kRookDirections[4] = {0, 2, 4, 6};

}  // namespace

void CPosition::GenerateMovesFrom(int square, int code, CMoveFrame& frame) const {
    const bool white = code > 0;
    switch (PieceTypeOf(code)) {
        case PAWN:
            GeneratePawnMoves(square, frame);
            break;
        case KNIGHT:
            GenerateKnightMoves(square, frame);
            break;
        case BISHOP:
            for (int d : kBishopDirections) GenerateSlidingMoves(white, square, d, frame);
            break;
        case ROOK:
            for (int d : kRookDirections) GenerateSlidingMoves(white, square, d, frame);
            break;
        case QUEEN:
            for (int d = 0; d < 8; ++d) GenerateSlidingMoves(white, square, d, frame);
            break;
        case KING:
            GenerateKingMoves(square, frame);
            break;
        default:
            break;
    }
}

void CPosition::GenerateMoves(CMoveFrame& frame) const {
    for (uint64_t own = SquaresOf(whiteToMove); own != 0; own &= own - 1) {
        const int square = std::countr_zero(own);
        GenerateMovesFrom(square, board[square], frame);
    }
}

void CPosition::AddStepMove(bool white, int from, int to, CMoveFrame& frame) const {
    const int target = board[to];
    if (IsPieceOf(target, white)) return;
    frame.Add(Move::Make(from, to, PieceTypeOf(board[from]), PieceTypeOf(target)));
}

void CPosition::GenerateSlidingMoves(bool white, int from, int direction, CMoveFrame& frame) const {
    const int step = kDirectionOffset[direction];
    const int moving = PieceTypeOf(board[from]);
    int to = from;
    for (int n = kSquaresToEdge[direction][from]; n > 0; --n) {
        to += step;
        const int target = board[to];
        if (target == EMPTY) {
            frame.Add(Move::Make(from, to, moving));
            continue;
        }
        if (IsPieceOf(target, !white)) frame.Add(Move::Make(from, to, moving, PieceTypeOf(target)));
        break;
    }
}

void CPosition::GenerateKnightMoves(int from, CMoveFrame& frame) const {
    const bool white = board[from] > 0;
    const int r = RankOf(from), f = FileOf(from);
    if (r < 7 && f < 6) AddStepMove(white, from, from + 10, frame);
    if (r < 6 && f < 7) AddStepMove(white, from, from + 17, frame);
    if (r < 6 && f > 0) AddStepMove(white, from, from + 15, frame);
    if (r < 7 && f > 1) AddStepMove(white, from, from + 6, frame);
    if (r > 0 && f < 6) AddStepMove(white, from, from - 6, frame);
    if (r > 1 && f < 7) AddStepMove(white, from, from - 15, frame);
    if (r > 1 && f > 0) AddStepMove(white, from, from - 17, frame);
    if (r > 0 && f > 1) AddStepMove(white, from, from - 10, frame);
}

void CPosition::GenerateKingMoves(int from, CMoveFrame& frame) const {
    const bool white = board[from] > 0;
    for (int d = 0; d < 8; ++d) {
        if (kSquaresToEdge[d][from] > 0) AddStepMove(white, from, from + kDirectionOffset[d], frame);
    }

    if (castling[white ? 0 : 2] || castling[white ? 1 : 3]) GenerateCastling(white, from, frame);
}

// Each right castles with its own rook (castlingRook): the king goes to the
// g-file (the king's side) or the c-file, the rook beside it on the f-file or
// the d-file. In standard chess the king starts on the e-file and the rooks
// in the corners; in Chess960 they stand anywhere on their first rank, the
// king between its rooks. Every square on the way of either, both ends
// included, is empty but for the two of them; the king is not in check and
// crosses no attacked square. That the king's landing square is not
// attacked, with the rook already moved, is the legality test's (the move
// made on a copy).
void CPosition::GenerateCastling(bool white, int from, CMoveFrame& frame) const {
    const int rank = white ? 0 : 56;
    // The rights are set only while the king stands on its first rank.
    if ((from & 56) != rank) return;
    bool inCheck = false, asked = false;
    const uint64_t occupied = Occupied();
    for (int side = 0; side < 2; ++side) {
        const int right = (white ? 0 : 2) + side;
        if (!castling[right]) continue;
        const int rook = castlingRook[right];
        if (rook < 0 || rook > 63 || board[rook] != (white ? ROOK : -ROOK)) continue;
        const int kingTo = rank + (side == 0 ? 6 : 2);
        const int rookTo = rank + (side == 0 ? 5 : 3);
        const uint64_t others = occupied & ~(uint64_t{1} << from) & ~(uint64_t{1} << rook);
        if ((others & (SquaresFromTo(from, kingTo) | SquaresFromTo(rook, rookTo))) != 0) continue;
        if (!asked) {
            inCheck = IsSquareAttacked(white, from);
            asked = true;
        }
        if (inCheck) return;
        // The squares the king crosses, between its origin and its landing
        // square (none when it stands there already).
        const int step = kingTo > from ? 1 : -1;
        bool attacked = false;
        for (int square = from; square != kingTo && !attacked;) {
            square += step;
            attacked = square != kingTo && IsSquareAttacked(white, square);
        }
        if (!attacked) frame.Add(Move::Castling(from, kingTo));
    }
}

void CPosition::GeneratePawnMoves(int from, CMoveFrame& frame) const {
    const bool white = board[from] > 0;
    const int r = RankOf(from), f = FileOf(from);
    // A pawn on its own last rank (possible from FEN text) has nowhere to go.
    if ((white && r == 7) || (!white && r == 0)) return;

    const int step = white ? 8 : -8;
    const int ahead = from + step;
    auto isEnemy = [&](int square) { return IsPieceOf(board[square], !white); };

    if (r == (white ? 6 : 1)) {
        if (f > 0 && isEnemy(ahead - 1)) AddPromotions(from, ahead - 1, PieceTypeOf(board[ahead - 1]), frame);
        if (f < 7 && isEnemy(ahead + 1)) AddPromotions(from, ahead + 1, PieceTypeOf(board[ahead + 1]), frame);
        if (board[ahead] == EMPTY) AddPromotions(from, ahead, EMPTY, frame);
        return;
    }

    if (f > 0 && IsEnPassantTarget(white, ahead - 1))
        frame.Add(Move::Make(from, ahead - 1, PAWN, PAWN, true));
    else if (f < 7 && IsEnPassantTarget(white, ahead + 1))
        frame.Add(Move::Make(from, ahead + 1, PAWN, PAWN, true));
    if (f > 0 && isEnemy(ahead - 1)) frame.Add(Move::Make(from, ahead - 1, PAWN, PieceTypeOf(board[ahead - 1])));
    if (f < 7 && isEnemy(ahead + 1)) frame.Add(Move::Make(from, ahead + 1, PAWN, PieceTypeOf(board[ahead + 1])));
    if (board[ahead] == EMPTY) {
        frame.Add(Move::Make(from, ahead, PAWN));
        if (r == (white ? 1 : 6) && board[ahead + step] == EMPTY) frame.Add(Move::Make(from, ahead + step, PAWN));
    }
}

// Looks from the target rather than at every enemy piece: a knight on a
// knight's jump, a pawn on a square from which it takes toward the target,
// the king next to it, or a slider of the line's kind on one of the target's
// lines with nothing between but the king of the defending colour, which the
// ray of a slider passes through. That is the same answer as asking every
// enemy piece whether it reaches the target.
bool CPosition::IsSquareAttacked(bool defenderWhite, int target) const {
    return IsSquareAttackedOver(defenderWhite, target, Occupied() & ~SquaresHolding(defenderWhite ? KING : -KING));
}

bool CPosition::IsSquareAttackedOver(bool defenderWhite, int target, uint64_t blockers) const {
    const int sign = defenderWhite ? -1 : 1;  // the sign of the attacking pieces
    const auto t = static_cast<std::size_t>(target);
    const uint64_t pawnOrigins = defenderWhite ? kBlackPawnOrigins[t] : kWhitePawnOrigins[t];
    if (((kKnightOrigins[t] & SquaresHolding(sign * KNIGHT)) | (pawnOrigins & SquaresHolding(sign * PAWN)) |
         (kKingOrigins[t] & SquaresHolding(sign * KING))) != 0)
        return true;

    // The sliders of the attacker on the target's lines, each attacking when
    // no blocker stands between.
    const uint64_t queens = SquaresHolding(sign * QUEEN);
    uint64_t candidates = ((SquaresHolding(sign * ROOK) | queens) & kLineMask[t]) |
                          ((SquaresHolding(sign * BISHOP) | queens) & kDiagonalMask[t]);
    for (; candidates != 0; candidates &= candidates - 1) {
        const int square = std::countr_zero(candidates);
        const uint32_t line = g_attackTable[t << 6 | static_cast<std::size_t>(square)];
        if ((blockers & SquaresBetween(target, square, static_cast<int>(line & 7))) == 0) return true;
    }
    return false;
}

// Looking back from the destination: the pieces of the code that can reach it
// are found where the generators would start from, and each such origin is
// given exactly the moves to the square that its generator makes.
void CPosition::GeneratePieceMovesTo(int pieceCode, int to, CMoveFrame& frame) const {
    if (pieceCode == EMPTY || pieceCode < -KING || pieceCode > KING || to < 0 || to > 63) return;
    const bool white = pieceCode > 0;
    const int target = board[to];
    const int type = PieceTypeOf(pieceCode);
    if (type == KING) {
        // A position holds one king of each colour, on its king square.
        const int square = kingSquare[white ? 1 : 0];
        if (board[square] != pieceCode) return;
        CMoveList scratch(256, 2);
        CMoveFrame moves(scratch, 0);
        GenerateKingMoves(square, moves);
        for (int i = 0; i < moves.GetCount(); ++i)
            if (moves.GetAt(i).To() == to) frame.Add(moves.GetAt(i));
        return;
    }
    if (type == PAWN) {
        GeneratePawnMovesTo(white, to, frame);
        return;
    }
    // Every other piece moves only onto an empty square or an enemy piece.
    if (IsPieceOf(target, white)) return;
    const int captured = PieceTypeOf(target);
    if (type == KNIGHT) {
        for (uint64_t from = kKnightOrigins[static_cast<std::size_t>(to)] & SquaresHolding(pieceCode); from != 0;
             from &= from - 1)
            frame.Add(Move::Make(std::countr_zero(from), to, KNIGHT, captured));
        return;
    }
    // A slider reaches `to` from a line of its kind with nothing between.
    const uint64_t occupied = Occupied();
    uint64_t origins = kReachingOrigins[static_cast<std::size_t>(pieceCode + 6)][static_cast<std::size_t>(to)] &
                       SquaresHolding(pieceCode);
    for (; origins != 0; origins &= origins - 1) {
        const int square = std::countr_zero(origins);
        const uint32_t line = g_attackTable[static_cast<std::size_t>(to << 6 | square)];
        if ((occupied & SquaresBetween(to, square, static_cast<int>(line & 7))) == 0)
            frame.Add(Move::Make(square, to, type, captured));
    }
}

void CPosition::GeneratePawnMovesTo(bool white, int to, CMoveFrame& frame) const {
    const int pawn = white ? PAWN : -PAWN;
    const int back = white ? -8 : 8;  // from `to` toward the pawn's origin
    const int target = board[to];
    const int toRank = RankOf(to);
    const int promotionRank = white ? 7 : 0;
    auto addMoves = [&](int from, int captured) {
        if (toRank == promotionRank)
            AddPromotions(from, to, captured, frame);
        else
            frame.Add(Move::Make(from, to, PAWN, captured));
    };
    if (target == EMPTY) {
        // One step may promote; a double step never does.
        const int from = PawnPushOrigin(white, to);
        if (from >= 0 && from == to + back)
            addMoves(from, EMPTY);
        else if (from >= 0)
            frame.Add(Move::Make(from, to, PAWN));
    }

    // The two origins a capture onto `to` can come from, one file either side.
    const bool enemy = IsPieceOf(target, !white);
    const bool enPassant = IsEnPassantTarget(white, to);
    if (!enemy && !enPassant) return;
    for (int side = -1; side <= 1; side += 2) {
        const int from = PawnCaptureOrigin(white, to, side);
        if (from < 0 || board[from] != pawn) continue;
        if (enPassant) frame.Add(Move::Make(from, to, PAWN, PAWN, true));
        if (enemy) addMoves(from, PieceTypeOf(target));
    }
}
