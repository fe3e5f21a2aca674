// The SAN reader and writer against their plain form: rivals taken from the
// whole side's legal list, candidates from the legal list of the piece code,
// mate from the full list of replies. The real ones test legality only where
// it can matter; their answers must be the same.
#include <gtest/gtest.h>

#include "chess_test_util.h"

namespace {

// Checks MoveToSan and SanToMove against slower answers at the nodes that ForEachNode walks. The
// writer's text for a legal move is held against PlainMoveToSan, then each text from TextsFor is
// read by SanToMove, with and without check facts, and by PlainSanToMove. The plain reader still
// uses the position's own ParseSan and SanMatchesMove, so it answers separately for the choice
// among candidates, not for the parsing.
std::vector<Move> LegalMoves(const CPosition& position) {
    CMoveList list(256, 2);
    CMoveFrame frame(list, 0);
    position.GenerateLegalMoves(frame);
    std::vector<Move> moves;
    for (int i = 0; i < frame.GetCount(); ++i) moves.push_back(frame.GetAt(i));
    return moves;
}

std::string PlainMoveToSan(const CPosition& position, Move move) {
    if (move.IsNull()) return "(null)";
    const int from = move.From(), to = move.To();
    if (move.Piece() == KING && (to - from == 2 || from - to == 2)) return to > from ? "O-O" : "O-O-O";
    const int code = position.board[from];
    if (code == EMPTY) return "(invalid)";
    const int type = code < 0 ? -code : code;
    std::string text;
    if (type != PAWN) text += " PNBRQK"[type];
    int hint = -1;
    for (Move rival : LegalMoves(position)) {
        // A rival must hold the same signed code, which rules out the other colour. A pinned piece
        // asks for no hint because its move is not in the legal list.
        if (rival.To() != to || rival.From() == from || position.board[rival.From()] != code) continue;
        // The hint grows to the whole square once both file and rank are needed, in whatever order
        // the rivals come. With knights on a1, a3 and e3, a1 to c2 needs the rank because of a3
        // and the file because of e3, hence Na1c2.
        if (FileOf(rival.From()) != FileOf(from))
            hint = CarriesRank(hint) ? from : FileDesignator(FileOf(from));
        else
            hint = CarriesFile(hint) ? from : RankDesignator(RankOf(from));
    }
    // En passant lands on an empty square, so the board alone would miss the capture.
    const bool capture = position.board[to] != EMPTY || move.IsEnPassant();
    if (type == PAWN && capture) hint = CarriesRank(hint) ? from : FileDesignator(FileOf(from));
    text += SquareText(hint);
    if (capture) text += 'x';
    text += SquareText(to);
    if (move.IsPromotion()) text += std::string("=") + " PNBRQK"[move.Promotion()];
    CPosition after(position);
    after.MakeMove(move);
    // After MakeMove the side to move is the one that replies, so this asks about its king. Having
    // no replies counts as mate only inside this test; a stalemate gets no suffix.
    if (after.IsSquareAttacked(after.IsWhiteToMove(), after.kingSquare[after.IsWhiteToMove() ? 1 : 0]))
        text += LegalMoves(after).empty() ? '#' : '+';
    return text;
}

int PieceType(char letter) {
    switch (letter) {
        case 'P':
            return PAWN;
        case 'N':
            return KNIGHT;
        case 'B':
            return BISHOP;
        case 'R':
            return ROOK;
        case 'Q':
            return QUEEN;
        default:
            return KING;
    }
}

// The move passed back is the last match, so it means something only when the count is 1; with no
// match it keeps its old value.
int CountCandidates(const CPosition& position, char piece, int from, int to, char promotion, Move& move) {
    CMoveList list(256, 2);
    CMoveFrame frame(list, 0);
    const int type = PieceType(piece);
    position.GenerateLegalPieceMoves(position.IsWhiteToMove() ? type : -type, frame);
    int matches = 0;
    for (int i = 0; i < frame.GetCount(); ++i) {
        if (position.SanMatchesMove(piece, from, to, promotion, frame.GetAt(i))) {
            ++matches;
            move = frame.GetAt(i);
        }
    }
    return matches;
}

bool PlainSanToMove(const CPosition& position, const std::string& text, Move& move) {
    char piece, promotion;
    int from, to;
    if (!position.ParseSan(text, piece, from, to, promotion)) return false;
    // In a text such as bb5 the first b is taken as the bishop's letter, so it must no longer
    // limit the origin to a file.
    if (piece == 'P' && text.size() >= 2 && text[0] == 'b' && text[1] == 'b') {
        piece = 'B';
        from = -1;
    }
    const int matches = CountCandidates(position, piece, from, to, promotion, move);
    if (matches != 0) return matches == 1;
    // Reached only when nothing matched. If no pawn can play bxc3, the text is parsed again as
    // Bxc3, which replaces all four parsed parts.
    if (piece == 'P' && text[0] == 'b' && from == FileDesignator(1) && IsFullSquare(to)) {
        if (!position.ParseSan("B" + text.substr(1), piece, from, to, promotion)) return false;
        return CountCandidates(position, piece, from, to, promotion, move) == 1;
    }
    return false;
}

// Texts that name a move more or less fully: what the writer gives, the
// piece and destination alone (often ambiguous), the coordinates, and
// lower-case b forms.
std::vector<std::string> TextsFor(const CPosition& position, Move move) {
    const std::string to = SquareText(move.To());
    const std::string promotion = move.IsPromotion() ? std::string(1, "  NBRQ"[move.Promotion()]) : "";
    const int code = position.board[move.From()];
    const char letter = "KQRBNP PNBRQK"[code + 6];
    // Some of these name another move or none: for a move to c4 the last one is bb4. The test asks
    // for equal answers, not for success.
    std::vector<std::string> texts = {
        position.MoveToSan(move),
        (letter == 'P' ? "" : std::string(1, letter)) + to + promotion,
        std::string(1, letter) + to + promotion,
        SquareText(move.From()) + to + promotion,
        std::string(1, letter) + SquareText(FileDesignator(FileOf(move.From()))) + to + promotion,
        std::string(1, letter) + SquareText(RankDesignator(RankOf(move.From()))) + to + promotion,
        std::string(1, letter) + "x" + to + promotion + "+",
        SquareText(FileDesignator(FileOf(move.From()))) + "x" + to + (move.IsPromotion() ? "=" + promotion : "") + "#",
        to + "=" + promotion,
        "b" + to,
        "bx" + to,
        "bb" + to.substr(1),
    };
    return texts;
}

TEST(SanReferenceTest, ReaderAndWriterGiveThePlainAnswers) {
    const int depth = MOVETRACE_SANITIZED ? 2 : 3;
    std::vector<std::string> fens(std::begin(kStandardFens), std::end(kStandardFens));
    // Pins of every kind, and rivals that are pinned.
    fens.push_back("4k3/8/8/3b4/8/5N2/8/1N5K w - - 0 1");
    fens.push_back("4k3/8/8/6N1/1b6/8/3N4/4K3 w - - 0 1");
    fens.push_back("7k/8/8/8/8/2b5/1R6/K1R5 w - - 0 1");
    fens.push_back("7k/8/8/8/r1NKN2r/8/8/8 w - - 0 1");
    // Checks that a capture, a block or en passant answers, and double
    // checks (Nd6 mates: Bxd6 would answer the knight alone).
    fens.push_back("3qkb2/3p1p2/8/8/4N3/8/8/4RK2 w - - 0 1");
    fens.push_back("8/8/8/2k5/p7/8/1P6/K7 w - - 0 1");
    fens.push_back("1RB5/8/8/k7/p7/8/1P6/7K w - - 0 1");  // b4+: only axb3 answers
    fens.push_back("4k3/8/8/8/1b6/8/3N4/R3K2R w - - 0 1");
    for (const std::string& fen : fens) {
        ForEachNode(PositionFromFen(fen), depth, [](const CPosition& position) {
            for (Move move : LegalMoves(position)) {
                ASSERT_EQ(position.MoveToSan(move), PlainMoveToSan(position, move)) << position.GetFen();
                for (const std::string& text : TextsFor(position, move)) {
                    Move fast, plain, told;
                    const bool read = position.SanToMove(text, fast);
                    ASSERT_EQ(read, PlainSanToMove(position, text, plain)) << text << " in " << position.GetFen();
                    // Told whether the side to move is in check, the reader
                    // gives the same answer.
                    ASSERT_EQ(position.SanToMove(text, told, position.GetCheckFacts()), read) << text;
                    if (read) {
                        ASSERT_EQ(fast, plain) << text << " in " << position.GetFen();
                        ASSERT_EQ(told, fast) << text << " in " << position.GetFen();
                    }
                }
            }
        });
    }
}

}  // namespace
