// Legal moves: pins, checks, castling and en passant through the legality
// filter; the piece-code builder; and the filter's definition, copy and make.
#include <gtest/gtest.h>

#include "chess_test_util.h"

namespace {

// The expected moves stand in the generator's order, which is compared too, and an empty string
// means no legal move. A case with a square asks for the moves of every piece of that code, not
// only of the one standing there.
struct LegalCase {
    const char* what;
    const char* fen;
    const char* square;  // the piece code on this square; empty: every piece
    const char* moves;
};

void PrintTo(const LegalCase& c, std::ostream* os) { *os << c.what; }

// With the king on a5 and the rook on h5, e5d6 takes both the e5 and the d5 pawn off the fifth
// rank, so a pin test on one piece alone would miss the check. In queen-side castling b1 is
// crossed by the rook only, so it may be attacked. With the king on e2 and a rook on e4, e1 is
// refused although the king shields it now: once the king has left e2, the line reaches e1.
const LegalCase kLegalCases[] = {
    {"a pinned rook moves along the pin only", "4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "e2", "e2e3 e2e4 e2e5 e2e6 e2e7"},
    {"a pinned knight has no move", "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2", ""},
    {"a pinned bishop stays on its diagonal", "4k3/8/8/b7/8/8/3B4/4K3 w - - 0 1", "d2", "d2c3 d2b4 d2a5"},
    {"a pinned pawn can take the pinning piece only", "4k3/8/8/8/8/3p1b2/4P3/3K4 w - - 0 1", "e2", "e2f3"},
    {"the king does not step into attack", "4k3/8/8/8/8/8/r7/4K3 w - - 0 1", "e1", "e1f1 e1d1"},
    {"the king does not take a defended checker", "4k3/8/8/8/8/4r3/4r3/4K3 w - - 0 1", "e1", "e1f1 e1d1"},
    {"nor a defended pawn", "4k3/8/8/8/8/4p3/3p4/4K3 w - - 0 1", "e1", "e1f1 e1e2 e1d1"},
    {"a king in check does not step back along the checking line", "4k3/8/8/8/4r3/8/4K3/8 w - - 0 1", "e2",
     "e2f2 e2f3 e2d3 e2d2 e2d1 e2f1"},
    {"no castling onto an attacked square", "6rk/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "e1f1 e1f2 e1e2 e1d2 e1d1 e1c1"},
    {"castling past an attacked b1 is legal", "1r5k/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1",
     "e1f1 e1f2 e1e2 e1d2 e1d1 e1g1 e1c1"},
    {"black does not castle onto an attacked square", "r3k2r/8/8/8/8/8/8/2R1K3 b kq - 0 1", "e8",
     "e8f8 e8d8 e8d7 e8e7 e8f7 e8g8"},
    {"en passant that opens the rank to the king", "4k3/8/8/K2pP2r/8/8/8/8 w - d6 0 1", "e5", "e5e6"},
    {"the same capture without the rook", "4k3/8/8/K2pP3/8/8/8/8 w - d6 0 1", "e5", "e5d6 e5e6"},
    {"en passant beside the king", "4k3/8/8/KPp4r/8/8/8/8 w - c6 0 1", "b5", "b5b6"},
    {"black en passant that opens the rank", "8/8/8/8/R2Pp2k/8/8/4K3 b - d3 0 1", "e4", "e4e3"},
    {"en passant that takes a checking pawn", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", "",
     "e4d3 c5d5 c5d6 c5c6 c5b6 c5b5 c5b4 c5c4 c5d4"},
    {"in check: block, take the checker or step away", "4k3/8/8/8/Rb6/8/8/1N2K3 w - - 0 1", "",
     "b1d2 b1c3 e1f1 e1f2 e1e2 e1d1 a4b4"},
    {"in double check only the king moves", "4k3/8/8/8/1b6/8/8/1N2K2r w - - 0 1", "", "e1f2 e1e2"},
    {"checkmate leaves no move", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "", ""},
    {"stalemate leaves no move", "k7/8/1Q6/8/8/8/8/7K b - - 0 1", "", ""},
};

class LegalMoves : public ::testing::TestWithParam<LegalCase> {};

// An empty square runs the generator for the whole side; a named square is turned into the piece
// code found on the board and runs the builder for that code, so the table covers both ways to ask
// for legal moves.
TEST_P(LegalMoves, AreExactlyThese) {
    const LegalCase& c = GetParam();
    const CPosition position = PositionFromFen(c.fen);
    const std::string square = c.square;
    const auto moves = CoordList([&](CMoveFrame& frame) {
        if (square.empty())
            position.GenerateLegalMoves(frame);
        else
            position.GenerateLegalPieceMoves(position.board[Sq(square)], frame);
    });
    EXPECT_EQ(moves, Words(c.moves));
}

INSTANTIATE_TEST_SUITE_P(Positions, LegalMoves, ::testing::ValuesIn(kLegalCases));

TEST(LegalMovesTest, MateAndStalemateDifferOnlyInCheck) {
    EXPECT_TRUE(PositionFromFen("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3").IsInCheck());
    EXPECT_FALSE(PositionFromFen("k7/8/1Q6/8/8/8/8/7K b - - 0 1").IsInCheck());
}

TEST(LegalMovesTest, PieceCodesWithoutPiecesGiveNothing) {
    const CPosition position = PositionFromFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    // 0 is the empty square, 7 and 100 of either sign lie outside the piece codes, and QUEEN and
    // KNIGHT are real codes with no such piece on this board. The int{} conversions keep one
    // element type, which a braced list in a range-for needs.
    for (int code : {0, 7, -7, 100, -100, int{QUEEN}, int{KNIGHT}}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(CoordList([&](CMoveFrame& f) { position.GenerateLegalPieceMoves(code, f); }).empty());
        EXPECT_TRUE(CoordList([&](CMoveFrame& f) { position.GeneratePieceMoves(code, f); }).empty());
    }
}

// The generator adds to a frame without clearing it, and its filter must not touch moves that were
// there before: the marker stays at index 0 and the knights' 4 moves follow, 1 + 4 = 5 in all.
TEST(LegalMovesTest, AppendBehindWhatTheFrameHolds) {
    const CPosition position;
    CMoveList list(256, 2);
    CMoveFrame frame(list, 0);
    frame.Add(Move(77));
    position.GenerateLegalPieceMoves(KNIGHT, frame);
    ASSERT_EQ(frame.GetCount(), 5);
    EXPECT_EQ(frame.GetAt(0), Move(77));
    EXPECT_EQ(Coord(frame.GetAt(1)), "b1c3");
}

TEST(LegalMovesTest, LeaveThePositionAsItWas) {
    CPosition position = PositionFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    position.MakeMove(FindMove(position, "a2a4"));
    ASSERT_EQ(position.epSquare, Sq("a3"));
    const CPosition before(position);
    CMoveList list(256, 2);
    CMoveFrame frame(list, 0);
    position.GenerateLegalMoves(frame);
    // The range includes 0 and the codes of the side not to move, so these requests must leave the
    // position alone too. The moves gather in the frame unread.
    for (int code = -KING; code <= KING; ++code) position.GenerateLegalPieceMoves(code, frame);
    EXPECT_TRUE(SamePosition(position, before));
}

// The filter by its definition: a pseudo-legal move is legal when, made on a
// copy, it leaves the mover's king unattacked.
std::vector<std::string> CopyAndMake(const CPosition& position, int code) {
    std::vector<std::string> legal;
    CMoveList list(256, 2);
    CMoveFrame pseudo(list, 0);
    // 0 is no piece code, so here it asks for the moves of the whole side.
    if (code == 0)
        position.GenerateMoves(pseudo);
    else
        position.GeneratePieceMoves(code, pseudo);
    // Read from the original position, because MakeMove passes the turn on the copy.
    const bool mover = position.IsWhiteToMove();
    for (int i = 0; i < pseudo.GetCount(); ++i) {
        CPosition copy(position);
        copy.MakeMove(pseudo.GetAt(i));
        // The king square comes from the copy, so a king move is judged on the square it reaches,
        // not on the one it left.
        if (!copy.IsSquareAttacked(mover, copy.kingSquare[mover ? 1 : 0])) legal.push_back(Coord(pseudo.GetAt(i)));
    }
    return legal;
}

TEST(LegalMovesTest, AreThePseudoLegalMovesThatLeaveTheKingSafe) {
    // Depth 3 visits the root and the positions 1 and 2 plies below it. Sanitizer builds run much
    // slower and stop one ply earlier.
    const int depth = MOVETRACE_SANITIZED ? 2 : 3;
    for (const char* fen : kStandardFens) {
        ForEachNode(PositionFromFen(fen), depth, [](const CPosition& position) {
            SCOPED_TRACE(position.GetFen());
            // The order has to match too, so the filter must keep the order of the pseudo-legal
            // moves. A failed ASSERT returns from this lambda alone, and the walk goes on with the
            // next node.
            ASSERT_EQ(CoordList([&](CMoveFrame& f) { position.GenerateLegalMoves(f); }), CopyAndMake(position, 0));
            const int sign = position.IsWhiteToMove() ? 1 : -1;
            for (int type = PAWN; type <= KING; ++type) {
                ASSERT_EQ(CoordList([&](CMoveFrame& f) { position.GenerateLegalPieceMoves(sign * type, f); }),
                          CopyAndMake(position, sign * type));
            }
        });
    }
}

}  // namespace

namespace {

// Check found from what a move changes is check found on a copy, for every
// move (legal or not) of every position whose other side is not in check.
void ExpectGivesCheckAsTheCopy(const CPosition& position) {
    // Only a root read from a FEN can be skipped here: below it each position follows a legal
    // move, which does not leave the mover's own king in check.
    if (position.IsOtherSideInCheck()) return;
    CMoveList list(256, 2);
    CMoveFrame frame(list, 0);
    position.GenerateMoves(frame);
    for (int i = 0; i < frame.GetCount(); ++i) {
        const Move move = frame.GetAt(i);
        ASSERT_EQ(position.GivesCheck(move), position.GivesCheckOnCopy(move))
            << Coord(move) << " in " << position.GetFen();
    }
}

TEST(GivesCheckTest, SameAsTheCopyOverTheTrees) {
    const int depth = MOVETRACE_SANITIZED ? 3 : 4;
    std::vector<std::string> fens(std::begin(kStandardFens), std::end(kStandardFens));
    // Discovered checks through an en-passant capture, along a rank and a
    // diagonal; promotions that check along a line the pawn opened.
    fens.push_back("8/8/8/K2pP2q/8/8/8/7k w - d6 0 1");
    fens.push_back("7k/8/8/3pP3/8/8/B7/K7 w - d6 0 1");
    fens.push_back("1n1k4/P1P5/8/8/8/8/8/R3K3 w Q - 0 1");
    fens.push_back("4k3/8/8/8/8/8/3p1p2/R3K2R b KQ - 0 1");
    for (const std::string& fen : fens)
        ForEachNode(PositionFromFen(fen), depth,
                    [](const CPosition& position) { ExpectGivesCheckAsTheCopy(position); });
}

// What is handed on about check is what the board says: after every legal
// move (found from facts known or not), each known fact is the board's, and
// the null move swaps the two sides.
TEST(CheckFactsTest, AreTheBoardsAfterEveryMove) {
    // AfterMove is not given the position, so it may answer kUnknown; a definite answer has to be
    // right.
    auto agrees = [](CheckFacts::Known known, bool inCheck) {
        return known == CheckFacts::kUnknown || known == CheckFacts::Of(inCheck);
    };
    std::vector<std::string> fens(std::begin(kStandardFens), std::end(kStandardFens));
    fens.push_back("4k3/8/8/8/8/8/8/R3K3 b - - 0 1");  // black in check
    fens.push_back("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");  // the side not to move in check
    for (const std::string& fen : fens) {
        ForEachNode(PositionFromFen(fen), MOVETRACE_SANITIZED ? 2 : 3, [&](const CPosition& position) {
            const CheckFacts known = position.GetCheckFacts();
            ASSERT_EQ(known.sideToMoveInCheck, CheckFacts::Of(position.IsInCheck()));
            ASSERT_EQ(known.otherSideInCheck, CheckFacts::Of(position.IsOtherSideInCheck()));
            // The null move moves no piece and only passes the turn, so the two facts trade
            // places: "side to move in check, other side not" becomes the reverse.
            CPosition passed(position);
            passed.MakeMove(Move());
            ASSERT_TRUE(known.AfterMove(Move()) == passed.GetCheckFacts()) << position.GetFen();
            for (const std::string& coord : CoordList([&](CMoveFrame& f) { position.GenerateLegalMoves(f); })) {
                const Move move = FindMove(position, coord);
                CPosition next(position);
                next.MakeMove(move);
                const CheckFacts board = next.GetCheckFacts();
                // This answer must equal the board's in full, whether it starts from the facts
                // known before the move or, in the next check, from a default CheckFacts.
                ASSERT_TRUE(position.GetCheckFactsAfter(move, known) == board) << coord << " in " << position.GetFen();
                ASSERT_TRUE(position.GetCheckFactsAfter(move, CheckFacts()) == board) << coord;
                const CheckFacts unasked = known.AfterMove(move);
                ASSERT_TRUE(agrees(unasked.sideToMoveInCheck, next.IsInCheck()) &&
                            agrees(unasked.otherSideInCheck, next.IsOtherSideInCheck()))
                    << coord << " in " << position.GetFen();
            }
        });
    }
}

}  // namespace
