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

// The squares a knight on each square jumps to (the attack test looks from
// the target for knights).
struct SquareSet {
    int count;
    int squares[8];
};

constexpr auto kKnightJumps = [] {
    std::array<SquareSet, 64> jumps{};
    constexpr int kRankStep[8] = {1, 2, 2, 1, -1, -2, -2, -1};
    constexpr int kFileStep[8] = {2, 1, -1, -2, 2, 1, -1, -2};
    for (int square = 0; square < 64; ++square) {
        for (int k = 0; k < 8; ++k) {
            const int r = RankOf(square) + kRankStep[k], f = FileOf(square) + kFileStep[k];
            if (r >= 0 && r < 8 && f >= 0 && f < 8) jumps[square].squares[jumps[square].count++] = r * 8 + f;
        }
    }
    return jumps;
}();

// The squares along the ranks and files through each square, and along its
// diagonals (the square itself not included).
constexpr auto kLineMask = [] {
    std::array<uint64_t, 64> masks{};
    for (int square = 0; square < 64; ++square)
        for (int d = 0; d < 8; d += 2) masks[square] |= kRayMask[d][square];
    return masks;
}();
constexpr auto kDiagonalMask = [] {
    std::array<uint64_t, 64> masks{};
    for (int square = 0; square < 64; ++square)
        for (int d = 1; d < 8; d += 2) masks[square] |= kRayMask[d][square];
    return masks;
}();

// The rooks and queens, and the bishops and queens, of the pieces with sign
// `sign`, and every occupied square, one bit a square.
struct SliderSquares {
    uint64_t straight = 0;
    uint64_t diagonal = 0;
    uint64_t occupied = 0;
};

inline void FindSliders(const int32_t* board, int sign, SliderSquares& out) {
#if defined(__SSE2__)
    const __m128i rook = _mm_set1_epi8(static_cast<char>(sign * ROOK));
    const __m128i bishop = _mm_set1_epi8(static_cast<char>(sign * BISHOP));
    const __m128i queen = _mm_set1_epi8(static_cast<char>(sign * QUEEN));
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < 64; i += 16) {
        const __m128i bytes = PackSquares(board + i);
        const __m128i queens = _mm_cmpeq_epi8(bytes, queen);
        const auto mask = [](__m128i v) { return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v))); };
        out.straight |= mask(_mm_or_si128(_mm_cmpeq_epi8(bytes, rook), queens)) << i;
        out.diagonal |= mask(_mm_or_si128(_mm_cmpeq_epi8(bytes, bishop), queens)) << i;
        out.occupied |= (~mask(_mm_cmpeq_epi8(bytes, zero)) & 0xffffu) << i;
    }
#else
    for (int i = 0; i < 64; ++i) {
        const int code = board[i];
        out.straight |= static_cast<uint64_t>(code == sign * ROOK || code == sign * QUEEN) << i;
        out.diagonal |= static_cast<uint64_t>(code == sign * BISHOP || code == sign * QUEEN) << i;
        out.occupied |= static_cast<uint64_t>(code != EMPTY) << i;
    }
#endif
}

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
    for (int square = 0; square < 64; ++square) {
        const int code = board[square];
        if (IsPieceOf(code, whiteToMove)) GenerateMovesFrom(square, code, frame);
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
    const uint64_t occupied = Occupancy(board);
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
    const int sign = defenderWhite ? -1 : 1;  // the sign of the attacking pieces
    for (int k = 0; k < kKnightJumps[target].count; ++k)
        if (board[kKnightJumps[target].squares[k]] == sign * KNIGHT) return true;

    const int r = RankOf(target), f = FileOf(target);
    if (defenderWhite) {
        // Black pawns take toward rank 1, from one rank above the target.
        if (r < 7 && ((f > 0 && board[target + 7] == -PAWN) || (f < 7 && board[target + 9] == -PAWN))) return true;
    } else {
        if (r > 0 && ((f < 7 && board[target - 7] == PAWN) || (f > 0 && board[target - 9] == PAWN))) return true;
    }

    // The attacking king next to the target, found by its square; in a
    // record whose king square is not where its king stands, by looking next
    // to the target.
    const int attackingKing = kingSquare[defenderWhite ? 0 : 1];
    if (attackingKing >= 0 && attackingKing < 64 && board[attackingKing] == sign * KING) {
        if ((g_attackTable[static_cast<std::size_t>(attackingKing << 6 | target)] & kAttackKing) != 0) return true;
    } else {
        for (int d = 0; d < 8; ++d)
            if (kSquaresToEdge[d][target] > 0 && board[target + kDirectionOffset[d]] == sign * KING) return true;
    }

    // The sliders of the attacker on the target's lines, each attacking when
    // nothing but the defending king stands between.
    SliderSquares sliders;
    FindSliders(board, sign, sliders);
    uint64_t candidates = (sliders.straight & kLineMask[target]) | (sliders.diagonal & kDiagonalMask[target]);
    if (candidates == 0) return false;
    const int defendingKing = kingSquare[defenderWhite ? 1 : 0];
    uint64_t blockers = sliders.occupied;
    if (defendingKing >= 0 && defendingKing < 64 && board[defendingKing] == -sign * KING)
        blockers &= ~(uint64_t{1} << defendingKing);
    else
        blockers &= ~SquaresHolding(board, -sign * KING);
    for (; candidates != 0; candidates &= candidates - 1) {
        const int square = std::countr_zero(candidates);
        const uint32_t line = g_attackTable[static_cast<std::size_t>(target << 6 | square)];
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
        // The jumps are symmetric: the squares a knight on `to` reaches are
        // those from which a knight reaches `to`.
        for (int k = 0; k < kKnightJumps[to].count; ++k) {
            const int from = kKnightJumps[to].squares[k];
            if (board[from] == pieceCode) frame.Add(Move::Make(from, to, KNIGHT, captured));
        }
        return;
    }
    // A slider reaches `to` when it is the first piece seen from `to` along a
    // line of its kind.
    const uint32_t kind = kPieceAttackBits[pieceCode + 6];
    const uint64_t occupied = Occupancy(board);
    for (int d = 0; d < 8; ++d) {
        if ((SlidersAlong(d) & kind) == 0) continue;
        const uint64_t line = occupied & kRayMask[d][to];
        if (line == 0) continue;
        const int square = NearestAlong(d, line);
        if (board[square] == pieceCode) frame.Add(Move::Make(square, to, type, captured));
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
