// Writing SAN for a move in the position where it is played.
#include "chess/board_scan.h"
#include "chess/piece_letters.h"
#include "chess/position.h"
#include "chess/square.h"

// The rivals are the other pieces of exactly the moving piece's code with a
// legal move to the same square. Only the side to move has legal moves, and
// none lands on a piece of its own. Only the pseudo-legal moves onto the
// square are generated, and only those of other pieces tested for legality.
//
// Most moves have no rival at all: no other piece of the code stands where
// one could reach the square, on an empty board, in one move. Those are
// answered without the generation.
int CPosition::OriginHint(int from, int to, const CheckFacts& known) const {
    const int code = board[from];
    if (!IsPieceOf(code, whiteToMove) || IsPieceOf(board[to], whiteToMove)) return kNoSquare;
    const uint64_t others = SquaresHolding(code) & ~(uint64_t{1} << from);
    if ((others & kReachingOrigins[static_cast<std::size_t>(code + 6)][static_cast<std::size_t>(to)]) == 0)
        return kNoSquare;
    // The generation out of line, so that the common answer above needs no
    // room for the list.
    const auto byGeneration = [&]() __attribute__((noinline)) {
        CMoveList scratch(256, 2);
        CMoveFrame moves(scratch, 0);
        GeneratePieceMovesTo(code, to, moves);
        int hint = kNoSquare;
        for (int i = 0; i < moves.GetCount(); ++i) {
            const Move rival = moves.GetAt(i);
            if (rival.From() == from || !IsLegal(rival, known, nullptr)) continue;
            if (FileOf(rival.From()) != FileOf(from))
                hint = CarriesRank(hint) ? from : FileDesignator(FileOf(from));
            else
                hint = CarriesFile(hint) ? from : RankDesignator(RankOf(from));
        }
        return hint;
    };
    return byGeneration();
}

std::string CPosition::MoveToSan(Move move) const {
    std::string text;
    AppendSan(text, move);
    return text;
}

void CPosition::AppendSan(std::string& out, Move move) const {
    char text[kMaxSanLength];
    out.append(text, WriteSan(move, text, GetCheckFacts()));
}

// Inline in both callers, so that the one that finds everything out itself
// has no test of the facts left.
[[gnu::always_inline]] inline char* CPosition::WriteSanText(Move move, char* p, const CheckFacts& known,
                                                            const SanFacts& facts) const {
    auto put = [&p](const char* text) {
        while (*text != '\0') *p++ = *text++;
        return p;
    };
    if (move.IsNull()) return put("(null)");
    const int from = move.From();
    const int to = move.To();
    if (move.IsCastling()) {
        put(move.IsKingSideCastling() ? "O-O" : "O-O-O");
    } else {
        const int code = board[from];
        if (code == EMPTY) return put("(invalid)");
        const int type = PieceTypeOf(code);
        if (type != PAWN) *p++ = PieceTypeLetter(type);

        // A king has no rival, nor has a pawn but onto the en-passant
        // square: only the pawn behind a square pushes onto it, and the
        // pawns that take on a square stand on other files, which a pawn's
        // capture names anyway.
        const bool mayHaveRivals = !facts.noRival && type != KING && (type != PAWN || to == epSquare);
        int hint = mayHaveRivals ? OriginHint(from, to, known) : kNoSquare;
        const bool capture = board[to] != EMPTY || move.IsEnPassant();
        if (type == PAWN && capture) hint = CarriesRank(hint) ? from : FileDesignator(FileOf(from));

        p = WriteSquareText(p, hint);
        if (capture) *p++ = 'x';
        p = WriteSquareText(p, to);
        if (move.IsPromotion()) {
            *p++ = '=';
            *p++ = PieceTypeLetter(move.Promotion());
        }
    }

    // Mate is check with no legal reply: the first legal reply settles it.
    if (facts.givesCheck == CheckFacts::kUnknown ? GivesCheck(move, known) : facts.givesCheck == CheckFacts::kYes) {
        bool mates = facts.mates == CheckFacts::kYes;
        if (facts.mates == CheckFacts::kUnknown) {
            CPosition after(*this);
            after.MakeMove(move);
            mates = !after.HasLegalMove(true);
        }
        *p++ = mates ? '#' : '+';
    }
    return p;
}

char* CPosition::WriteWholeSan(Move move, char* p, const CheckFacts& known, const SanFacts& facts) const {
    return WriteSanText(move, p, known, facts);
}

char* CPosition::WriteSan(Move move, char* p, const CheckFacts& known) const {
    return WriteSanText(move, p, known, SanFacts());
}

char* CPosition::WriteSan(Move move, char* p, const CheckFacts& known, const SanFacts& facts) const {
    // Where the facts tell all that the text needs (no rival to ask about,
    // check and mate known), the text is written here with no call at all;
    // anything else goes to the whole writer, out of line.
    const bool checkKnown = facts.givesCheck == CheckFacts::kNo ||
                            (facts.givesCheck == CheckFacts::kYes && facts.mates != CheckFacts::kUnknown);
    if (!checkKnown || move.IsNull() || move.IsCastling()) return WriteWholeSan(move, p, known, facts);
    const int from = move.From();
    const int to = move.To();
    const int code = board[from];
    const int type = PieceTypeOf(code);
    if (code == EMPTY || !(facts.noRival || type == KING || (type == PAWN && to != epSquare)))
        return WriteWholeSan(move, p, known, facts);
    const bool capture = board[to] != EMPTY || move.IsEnPassant();
    if (type != PAWN) {
        *p++ = PieceTypeLetter(type);
    } else if (capture) {
        *p++ = static_cast<char>('a' + FileOf(from));
    }
    if (capture) *p++ = 'x';
    p = WriteSquareText(p, to);
    if (move.IsPromotion()) {
        *p++ = '=';
        *p++ = PieceTypeLetter(move.Promotion());
    }
    if (facts.givesCheck == CheckFacts::kYes) *p++ = facts.mates == CheckFacts::kYes ? '#' : '+';
    return p;
}
