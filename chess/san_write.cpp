// Writing SAN for a move in the position where it is played.
#include "chess/position.h"
#include "chess/square.h"

namespace {

constexpr char kSanLetters[] = " PNBRQK";  // indexed by piece type

}  // namespace

// The rivals are the other pieces of exactly the moving piece's code with a
// legal move to the same square. Only the side to move has legal moves, and
// none lands on a piece of its own. Rather than generating every move of
// every such piece, each one is asked whether it has a pseudo-legal move to
// the square (a pawn only a file away from it can have one), and only such a
// move is tested for legality.
int CPosition::OriginHint(int from, int to) const {
    const int code = board[from];
    if ((code > 0) != whiteToMove || (board[to] != EMPTY && (board[to] > 0) == (code > 0))) return kNoSquare;
    int hint = kNoSquare;
    auto addRival = [&](Move rival) {
        if (!IsLegal(rival, nullptr)) return;
        if (FileOf(rival.From()) != FileOf(from))
            hint = CarriesRank(hint) ? from : FileDesignator(FileOf(from));
        else
            hint = CarriesFile(hint) ? from : RankDesignator(RankOf(from));
    };

    if (code == PAWN || code == -PAWN) {
        CMoveList scratch(256, 2);
        CMoveFrame moves(scratch, 0);
        for (int square = 0; square < 64; ++square) {
            const int df = FileOf(square) - FileOf(to);
            if (square != from && board[square] == code && df >= -1 && df <= 1) GeneratePawnMoves(square, moves);
        }
        for (int i = 0; i < moves.GetCount(); ++i)
            if (moves.GetAt(i).To() == to) addRival(moves.GetAt(i));
        return hint;
    }

    const int type = PieceTypeOf(code);
    const int target = board[to];
    const uint32_t kind = kPieceAttackBits[code + 6];
    const bool slides = (kind & (kAttackBishop | kAttackRook | kAttackQueen)) != 0;
    for (int square = 0; square < 64; ++square) {
        if (square == from || board[square] != code) continue;
        const uint32_t entry = g_attackTable[static_cast<std::size_t>(square << 6 | to)];
        if ((entry & kind) == 0) continue;
        if (slides) {
            const int step = kDirectionOffset[entry & 7];
            int at = square + step;
            while (at != to && board[at] == EMPTY) at += step;
            if (at != to) continue;  // blocked on the way
        }
        addRival(Move::Make(square, to, type, PieceTypeOf(target)));
    }
    return hint;
}

std::string CPosition::MoveToSan(Move move) const {
    std::string text;
    AppendSan(text, move);
    return text;
}

void CPosition::AppendSan(std::string& out, Move move) const {
    if (move.IsNull()) {
        out += "(null)";
        return;
    }
    const int from = move.From();
    const int to = move.To();
    if (move.Piece() == KING && (to - from == 2 || from - to == 2)) {
        out += to > from ? "O-O" : "O-O-O";
        return;
    }
    const int code = board[from];
    if (code == EMPTY) {
        out += "(invalid)";
        return;
    }
    const int type = PieceTypeOf(code);
    if (type != PAWN) out += kSanLetters[type];

    int hint = OriginHint(from, to);
    const bool capture = board[to] != EMPTY || move.IsEnPassant();
    if (type == PAWN && capture) hint = CarriesRank(hint) ? from : FileDesignator(FileOf(from));

    AppendSquareText(out, hint);
    if (capture) out += 'x';
    AppendSquareText(out, to);
    if (move.IsPromotion()) {
        out += '=';
        out += kSanLetters[move.Promotion()];
    }

    CPosition after(*this);
    after.MakeMove(move);
    // Mate is check with no legal reply: the first legal reply settles it.
    if (after.IsInCheck()) out += after.HasLegalMove() ? '+' : '#';
}
