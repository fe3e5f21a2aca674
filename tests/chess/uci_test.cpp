// Moves as UCI text: pushes, captures, promotions, en passant, castling by
// the rules of standard chess and of Chess960, and the null move.
#include "chess/uci.h"

#include <gtest/gtest.h>

#include <string>

#include "chess/position.h"
#include "chess_test_util.h"

namespace {

std::string Uci(const CPosition& position, const std::string& san) {
    Move move;
    if (!position.SanToMove(san, move)) return "refused: " + san;
    char text[kMaxUciLength];
    return std::string(text, WriteUciMove(position, move, text));
}

CPosition Chess960FromFen(const std::string& fen) {
    CPosition position;
    if (!position.SetFromFen(fen, true)) throw std::string("bad FEN in test: ") + fen;
    return position;
}

TEST(UciMove, PiecesPawnsAndPromotions) {
    const CPosition start;
    EXPECT_EQ(Uci(start, "e4"), "e2e4");
    EXPECT_EQ(Uci(start, "Nf3"), "g1f3");
    const CPosition promotion = PositionFromFen("1r5k/P7/8/8/8/8/7p/K7 w - - 0 1");
    EXPECT_EQ(Uci(promotion, "a8=Q"), "a7a8q");
    EXPECT_EQ(Uci(promotion, "a8=N"), "a7a8n");
    EXPECT_EQ(Uci(promotion, "axb8=R+"), "a7b8r");
    const CPosition black = PositionFromFen("7k/8/8/8/8/8/p7/7K b - - 0 1");
    EXPECT_EQ(Uci(black, "a1=B"), "a2a1b");
    const CPosition enPassant = PositionFromFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2");
    EXPECT_EQ(Uci(enPassant, "exd6"), "e5d6");
}

// Standard chess: the king's move; Chess960: the king onto its rook.
TEST(UciMove, Castling) {
    const std::string fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const CPosition standard = PositionFromFen(fen);
    EXPECT_EQ(Uci(standard, "O-O"), "e1g1");
    EXPECT_EQ(Uci(standard, "O-O-O"), "e1c1");
    const CPosition chess960 = Chess960FromFen(fen);
    EXPECT_EQ(Uci(chess960, "O-O"), "e1h1");
    EXPECT_EQ(Uci(chess960, "O-O-O"), "e1a1");
    const CPosition blackToMove = Chess960FromFen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    EXPECT_EQ(Uci(blackToMove, "O-O"), "e8h8");
    EXPECT_EQ(Uci(blackToMove, "O-O-O"), "e8a8");
    // The king on g1, already on its king-side landing square, castles onto
    // the rook beside it; the king on c1, on its queen-side landing square,
    // onto the rook on b1.
    const CPosition landed = Chess960FromFen("1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1");
    EXPECT_EQ(Uci(landed, "O-O"), "g1h1");
    EXPECT_EQ(Uci(landed, "O-O-O"), "g1b1");
    const CPosition queenSide = Chess960FromFen("1r2k3/8/8/8/8/8/8/1RK5 w Bb - 0 1");
    EXPECT_EQ(Uci(queenSide, "O-O-O"), "c1b1");
}

TEST(UciMove, NullMove) {
    char text[kMaxUciLength];
    EXPECT_EQ(std::string(text, WriteUciMove(CPosition(), Move(), text)), "0000");
}

}  // namespace
