// Writing SAN: letter, the hint that the rivals ask for, capture mark,
// promotion and the check or mate suffix.
#include <gtest/gtest.h>

#include "chess_test_util.h"

namespace {

struct WriteCase {
    const char* what;
    const char* fen;
    // A promotion adds its piece in lower case, as in e7e8q, and castling is given as the king's
    // move, e1g1 or e8c8.
    const char* move;  // coordinates of a legal move
    const char* san;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WriteCase; a failing row is then shown by its description.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The hint rows fix the order of choice. Knights on b1 and f3 that both reach d2 differ by file,
// so Nbd2; rooks on a1 and a3 share the file, so R1a2. With knights on a1, a3 and e3 all reaching
// c2, the one on a1 has a rival on its file and another off it, which calls for the whole square,
// Na1c2.
const WriteCase kWriteCases[] = {
    {"a pawn push", kStart, "e2e4", "e4"},
    {"a knight move", kStart, "g1f3", "Nf3"},
    {"a black move", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "g8f6", "Nf6"},
    {"castling king-side", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
    {"castling queen-side", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
    {"castling that gives check", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O+"},
    {"castling that mates", "4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O#"},
    {"queen-side castling that gives check", "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", "O-O-O+"},
    {"black castling that gives check", "r3k3/8/8/8/8/8/8/3K4 b q - 0 1", "e8c8", "O-O-O+"},
    {"castling whose rook checks along the emptied rank", "8/8/8/8/8/8/8/R3K2k w Q - 0 1", "e1c1", "O-O-O+"},
    {"a check", "6k1/5pp1/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "Ra8+"},
    {"a mate", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "Ra8#"},
    {"a black mate", "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", "d8h4", "Qh4#"},
    {"a stalemate has no suffix", "k7/8/8/1Q6/8/8/8/7K w - - 0 1", "b5b6", "Qb6"},
    {"rivals on two files: the file", "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2"},
    {"the other knight", "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "f3d2", "Nfd2"},
    {"rivals on one file: the rank", "4k3/8/8/8/8/R7/8/R3K3 w - - 0 1", "a1a2", "R1a2"},
    {"the other rook", "4k3/8/8/8/8/R7/8/R3K3 w - - 0 1", "a3a2", "R3a2"},
    {"rivals on the file and off it: the square", "4k3/8/8/8/8/N3N3/8/N3K3 w - - 0 1", "a1c2", "Na1c2"},
    {"its rival on the file", "4k3/8/8/8/8/N3N3/8/N3K3 w - - 0 1", "a3c2", "Na3c2"},
    {"the third knight needs its file only", "4k3/8/8/8/8/N3N3/8/N3K3 w - - 0 1", "e3c2", "Nec2"},
    {"a pinned rival asks for nothing", "4k3/8/8/3b4/8/5N2/8/1N5K w - - 0 1", "b1d2", "Nd2"},
    {"a rival of another type asks for nothing", "4k3/8/8/8/8/8/8/R2QK3 w - - 0 1", "a1c1", "Rc1"},
    {"nor does the other one", "4k3/8/8/8/8/8/8/R2QK3 w - - 0 1", "d1c1", "Qc1"},
    {"a rival of the other colour asks for nothing", "4k3/8/8/8/8/1n6/8/1N2K3 w - - 0 1", "b1d2", "Nd2"},
    {"a piece capture", "4k3/8/8/8/8/8/3p4/1N2K3 w - - 0 1", "b1d2", "Nxd2"},
    {"a capture with a hint", "4k3/8/8/8/8/5N2/3p4/1N2K3 w - - 0 1", "b1d2", "Nbxd2"},
    {"pawn captures show the file", "4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "e4d5", "exd5"},
    {"the other pawn too", "4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "c4d5", "cxd5"},
    {"en passant is a capture like any", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
    {"black en passant", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", "exd3"},
    {"a promotion", "7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8n", "e8=N"},
    {"a promotion with check", "7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8q", "e8=Q+"},
    {"a promotion capture with check", "3r3k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7d8q", "exd8=Q+"},
    {"a promotion capture that mates", "3r3k/4P1pp/8/8/8/8/8/K7 w - - 0 1", "e7d8r", "exd8=R#"},
    {"a black under-promotion with check", "k7/8/8/8/8/8/4p3/K7 b - - 0 1", "e2e1r", "e1=R+"},
    {"a king move", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1d2", "Kd2"},
    {"a king move with check from the rook behind it", "3k4/8/8/8/8/8/3K4/3R4 w - - 0 1", "d2e3", "Ke3+"},
};

class SanWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(SanWrite, GivesTheText) {
    const WriteCase& c = GetParam();
    const CPosition position = PositionFromFen(c.fen);
    // Kept for the comparison below, which shows that writing a move leaves the position as it
    // was.
    const CPosition before(position);
    const Move move = FindMove(position, c.move);
    // Stops a row whose move is not found here, before it could show up as a puzzling "(null)"
    // text.
    ASSERT_FALSE(move.IsNull());
    EXPECT_EQ(position.MoveToSan(move), c.san);
    EXPECT_TRUE(SamePosition(position, before));
    // Read back, the text gives the same move.
    Move read;
    // Reads the expected text, not the writer's output, so the reader is tested even when the
    // comparison above has failed.
    ASSERT_TRUE(position.SanToMove(c.san, read));
    EXPECT_EQ(read, move);
}

// Without a name generator the tests are numbered by row, so a row inserted in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Moves, SanWrite, ::testing::ValuesIn(kWriteCases));

TEST(SanWriteTest, StandInTexts) {
    const CPosition start;
    EXPECT_EQ(start.MoveToSan(Move()), "(null)");
    // The square e4 is empty in the start position, so the code names no piece that could move.
    EXPECT_EQ(start.MoveToSan(Move::Make(Sq("e4"), Sq("e5"), PAWN)), "(invalid)");
    // A castling code is written before its origin square is looked at; a
    // king's two-file move without the castling flag is no castling.
    const CPosition bare = PositionFromFen("8/8/3k4/8/8/3K4/8/8 w - - 0 1");
    // Both kings stand elsewhere and e1 and e8 are empty; the text follows from the castling code
    // alone, even for Black's squares with White to move.
    EXPECT_EQ(bare.MoveToSan(Move::Castling(Sq("e1"), Sq("g1"))), "O-O");
    EXPECT_EQ(bare.MoveToSan(Move::Castling(Sq("e8"), Sq("c8"))), "O-O-O");
    EXPECT_EQ(bare.MoveToSan(Move::Make(Sq("e1"), Sq("g1"), KING)), "(invalid)");
    EXPECT_EQ(bare.MoveToSan(Move::Make(Sq("e1"), Sq("f1"), KING)), "(invalid)");
}

TEST(SanWriteTest, AppendsToWhatTheBufferHolds) {
    const CPosition start;
    std::string line = "pm ";
    // The text goes after what is there, with no separator of its own: the space comes from the
    // caller.
    start.AppendSan(line, FindMove(start, "b1c3"));
    EXPECT_EQ(line, "pm Nc3");
}

// What is known of a move where it is played changes nothing in its text:
// for every legal move of the perft trees, the text written with the true
// facts (each fact known, or left unknown, in every combination) is the text
// written without them.
TEST(SanWriteTest, FactsGiveTheSameText) {
    for (const char* fen : kStandardFens) {
        // Each legal move is written nine times, once plainly and once for each mask, so depth
        // weighs heavily on the running time.
        ForEachNode(PositionFromFen(fen), MOVETRACE_SANITIZED ? 2 : 3, [](const CPosition& position) {
            CMoveList list(256, 2);
            CMoveFrame frame(list, 0);
            position.GenerateLegalMoves(frame);
            // Belongs to the position before the move, so one value serves all its moves.
            const CheckFacts known = position.GetCheckFacts();
            for (int i = 0; i < frame.GetCount(); ++i) {
                const Move move = frame.GetAt(i);
                const std::string plain = position.MoveToSan(move);
                CPosition after(position);
                after.MakeMove(move);
                // The opponent is to move after MakeMove, so this asks whether the move gave
                // check.
                const bool checks = after.IsInCheck();
                // A list of its own, because the outer loop is still reading moves from the first
                // one.
                CMoveList replies(256, 2);
                CMoveFrame replyFrame(replies, 0);
                after.GenerateLegalMoves(replyFrame);
                // No replies without check is stalemate, which takes no suffix.
                const bool mates = checks && replyFrame.GetCount() == 0;
                // No rival: a piece other than a pawn whose text names no
                // origin ("Nf3", "Nxf3"; not "Nbd2").
                const bool piece = !move.IsCastling() && PieceTypeOf(position.board[move.From()]) != PAWN;
                const bool noRival =
                    piece && plain.size() >= 3 &&
                    (plain[1] == 'x' || (plain[1] >= 'a' && plain[1] <= 'h' && plain[2] >= '1' && plain[2] <= '8'));
                // The bits are 1 for check, 2 for mate and 4 for no rival. Mask 5, for example,
                // supplies the first and the last and leaves mate unknown.
                for (int mask = 0; mask < 8; ++mask) {
                    SanFacts facts;
                    // A known "no check" differs from a fact left unset, so false is passed on as
                    // well.
                    if ((mask & 1) != 0) facts.givesCheck = CheckFacts::Of(checks);
                    if ((mask & 2) != 0) facts.mates = CheckFacts::Of(mates);
                    facts.noRival = (mask & 4) != 0 && noRival;
                    char text[CPosition::kMaxSanLength];
                    // WriteSan fills the buffer before the string is constructed, and the length
                    // it returns marks the end of the text.
                    const std::string written(text, position.WriteSan(move, text, known, facts));
                    // A failure returns from the lambda only, so the walk goes on with the next
                    // node.
                    ASSERT_EQ(written, plain) << "facts " << mask << " in " << position.GetFen();
                }
            }
        });
    }
}

}  // namespace
