// Pseudo-legal generation: the exact order of the moves, the attack test,
// frames, and lists with more moves than the usual room.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chess_test_util.h"

namespace {

// Fifteen queens a side: more moves than any game position has. (Within the
// sixteen pieces a side that FEN allows, one side has at most about 250.)
constexpr const char* kWhiteQueens = "K1QQ3Q/Q4Q2/2Q4Q/4Q3/1Q4Q1/3Q4/Q4Q2/k1Q4Q w - - 0 1";
// The queens of both colours stand among each other, so this position serves for black as well
// once whiteToMove is switched. The legal moves of the two sides together come to more than 256,
// which a later test relies on.
constexpr const char* kBothQueens = "kqqQ2QK/q2Qq3/q4QqQ/Q2q3Q/q1Q3qq/Q6Q/q6q/QQqQQqQq w - - 0 1";

// The moves are listed in the exact order of generation. A named square must hold the sole piece
// of its code on the board, because generation for one piece goes by code and not by square.
struct OrderCase {
    const char* what;
    const char* fen;
    const char* square;  // the piece to generate for; empty: the whole side
    const char* moves;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.what; }

// Squares are visited from a1 (0) up to h8 (63). White's knights on rank 1 therefore come before
// its pawns on rank 2, while black's pawns on rank 7 come before its knights on rank 8. The
// castling rows show what the pseudo-legal generator itself refuses: a king in check, an attacked
// square that the king crosses, or a piece in between. An attacked landing square is left to the
// legality filter.
const OrderCase kOrderCases[] = {
    {"white's first moves: knights first, by square", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "",
     "b1c3 b1a3 g1h3 g1f3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4"},
    {"black's first moves: pawns first, by square", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "",
     "a7a6 a7a5 b7b6 b7b5 c7c6 c7c5 d7d6 d7d5 e7e6 e7e5 f7f6 f7f5 g7g6 g7g5 h7h6 h7h5 b8c6 b8a6 g8h6 g8f6"},
    {"promotions: captures toward a, toward h, then the push; Q R B N", "r1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7",
     "b7a8q b7a8r b7a8b b7a8n b7c8q b7c8r b7c8b b7c8n b7b8q b7b8r b7b8b b7b8n"},
    {"black promotions in the same order", "4k3/8/8/8/8/8/6p1/4KN1R b - - 0 1", "g2",
     "g2f1q g2f1r g2f1b g2f1n g2h1q g2h1r g2h1b g2h1n g2g1q g2g1r g2g1b g2g1n"},
    {"en passant comes first", "4k3/8/5n2/3pP3/8/8/8/4K3 w - d6 0 1", "e5", "e5d6 e5f6 e5e6"},
    {"black en passant", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4", "e4d3 e4e3"},
    {"en passant toward the h-file", "4k3/8/8/4Pp2/8/8/8/4K3 w - f6 0 1", "e5", "e5f6 e5e6"},
    {"en passant only from the fifth rank", "4k3/8/8/8/8/8/3P4/4K3 w - e3 0 1", "d2", "d2d3 d2d4"},
    {"a blocked double step", "4k3/8/8/8/3n4/8/3P4/4K3 w - - 0 1", "d2", "d2d3"},
    {"a pawn on its own first rank steps once", "4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "a1", "a1a2"},
    {"a pawn on its own last rank has no move", "P3k2P/8/8/8/8/8/8/p3K2p w - - 0 1", "", "e1f1 e1f2 e1e2 e1d2 e1d1"},
    {"black pawns on their last rank neither", "P3k2P/8/8/8/8/8/8/p3K2p b - - 0 1", "", "e8f8 e8d8 e8d7 e8e7 e8f7"},
    {"rook rays: east before north, the capture last", "4k3/8/8/8/p7/8/8/R1N1K3 w - - 0 1", "a1",
     "a1b1 a1a2 a1a3 a1a4"},
    {"bishop rays in the order +9 +7 -9 -7, nearest first", "4k3/8/8/8/3B4/8/8/4K3 w - - 0 1", "d4",
     "d4e5 d4f6 d4g7 d4h8 d4c5 d4b6 d4a7 d4c3 d4b2 d4a1 d4e3 d4f2 d4g1"},
    {"queen rays in the order of the eight directions", "4k3/8/8/8/8/1p6/QP6/1N2K3 w - - 0 1", "a2",
     "a2b3 a2a3 a2a4 a2a5 a2a6 a2a7 a2a8 a2a1"},
    {"knight jumps in their order", "4k3/8/8/8/3N4/8/8/4K3 w - - 0 1", "d4", "d4f5 d4e6 d4c6 d4b5 d4f3 d4e2 d4c2 d4b3"},
    {"a knight on the h-file does not wrap", "4k3/8/8/8/7N/8/8/4K3 w - - 0 1", "h4", "h4g6 h4f5 h4g2 h4f3"},
    {"king steps, then both castlings", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1",
     "e1f1 e1f2 e1e2 e1d2 e1d1 e1g1 e1c1"},
    {"black king steps, then both castlings", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8",
     "e8f8 e8d8 e8d7 e8e7 e8f7 e8g8 e8c8"},
    {"an attacked d1 stops the queen-side castling only", "3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1",
     "e1f1 e1f2 e1e2 e1d2 e1d1 e1g1"},
    {"no castling out of check", "4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "e1f1 e1f2 e1e2 e1d2 e1d1"},
    {"castling onto an attacked g1 is still generated", "6rk/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1",
     "e1f1 e1f2 e1e2 e1d2 e1d1 e1g1 e1c1"},
    {"an attacked b1 does not stop the queen-side castling", "1r5k/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1",
     "e1f1 e1f2 e1e2 e1d2 e1d1 e1g1 e1c1"},
    {"a piece on b1 does", "4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "e1", "e1f1 e1f2 e1e2 e1d2 e1d1 e1g1"},
    {"one right, one castling", "r3k2r/8/8/8/8/8/8/R3K2R w Q - 0 1", "e1", "e1f1 e1f2 e1e2 e1d2 e1d1 e1c1"},
};

class GenerationOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(GenerationOrder, IsFixed) {
    const OrderCase& c = GetParam();
    const CPosition position = PositionFromFen(c.fen);
    const std::string square = c.square;
    const auto moves = CoordList([&](CMoveFrame& frame) {
        // GeneratePieceMoves takes the code found on the square, so a second piece of that code
        // would add its moves to the list.
        if (square.empty())
            position.GenerateMoves(frame);
        else
            position.GeneratePieceMoves(position.board[Sq(square)], frame);
    });
    // Compares sequences and not sets, so the right moves in another order fail.
    EXPECT_EQ(moves, Words(c.moves));
}

INSTANTIATE_TEST_SUITE_P(Positions, GenerationOrder, ::testing::ValuesIn(kOrderCases));

TEST(MoveCodeTest, FieldsOfGeneratedMoves) {
    const CPosition promotion = PositionFromFen("r1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    // From the lowest bit up, a move holds the destination (6 bits), the origin (6 bits), the
    // moving piece (3 bits), the special flag (bit 15), the captured piece (from bit 16) and the
    // promotion piece (from bit 20). For b7a8q that is a8 = 56, b7 = 49, pawn 1, the flag,
    // captured rook 4 and queen 5.
    EXPECT_EQ(FindMove(promotion, "b7a8q"), Move(5u << 20 | 1u << 15 | 4u << 16 | 1u << 12 | 49u << 6 | 56u));
    EXPECT_EQ(FindMove(promotion, "b7b8n"), Move(2u << 20 | 1u << 15 | 1u << 12 | 49u << 6 | 57u));

    const CPosition enPassant = PositionFromFen("4k3/8/5n2/3pP3/8/8/8/4K3 w - d6 0 1");
    const Move capture = FindMove(enPassant, "e5d6");
    // The captured piece is recorded as a pawn (1) although d6 itself is empty; e5 is 36 and d6 is
    // 43.
    EXPECT_EQ(capture, Move(1u << 16 | 1u << 15 | 1u << 12 | 36u << 6 | 43u));
    EXPECT_TRUE(capture.IsEnPassant());
    // An ordinary capture by the same pawn leaves the special flag clear and records the knight as
    // 2.
    EXPECT_EQ(FindMove(enPassant, "e5f6"), Move(2u << 16 | 1u << 12 | 36u << 6 | 45u));

    const CPosition start;
    // A double step carries no flag, so nothing in the code sets it apart from a single step but
    // the distance, 12 to 28.
    EXPECT_EQ(FindMove(start, "e2e4"), Move(1u << 12 | 12u << 6 | 28u));
    const CPosition castling = PositionFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    // Castling is the king's move to its landing square with the special flag.
    const Move castle = FindMove(castling, "e1g1");
    EXPECT_EQ(castle, Move(1u << 15 | 6u << 12 | 4u << 6 | 6u));
    EXPECT_EQ(castle, Move::Castling(Sq("e1"), Sq("g1")));
    EXPECT_TRUE(castle.IsCastling());
    // Promotion, en passant and castling share bit 15, so these queries must look at other fields
    // too in order to tell them apart.
    EXPECT_FALSE(castle.IsEnPassant() || castle.IsPromotion());
    EXPECT_FALSE(FindMove(castling, "e1f1").IsCastling());
}

// The white field names the side that asks, and the attackers are the pieces of the other colour.
// The side to move in the FEN plays no part: the rows have white to move even where black asks.
struct AttackCase {
    const char* what;
    const char* fen;
    bool white;
    const char* square;
    bool attacked;
};

void PrintTo(const AttackCase& c, std::ostream* os) { *os << c.what; }

// In the first row the king on e2 must not shield e1 from the rook on e8, or a king stepping back
// along the ray would seem to leave the check. The wrap rows use squares that fit by index alone:
// a pawn on h4 (31) plus 9 gives a6 (40), a black pawn on a5 (32) minus 9 gives h3 (23), and a
// knight on h1 (7) plus 10 gives b3 (17).
const AttackCase kAttackCases[] = {
    {"a rook's ray passes through the defending king", "4r2k/8/8/8/8/8/4K3/8 w - - 0 1", true, "e1", true},
    {"the attacker's own king blocks", "4r3/8/8/4k3/8/8/8/K7 w - - 0 1", true, "e1", false},
    {"whatever stands on the target", "4r2k/8/8/8/8/8/8/K3P3 w - - 0 1", true, "e1", true},
    {"a piece on the way blocks", "4r2k/8/8/8/4P3/8/8/K7 w - - 0 1", true, "e1", false},
    {"white pawns attack toward rank 8", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", false, "d5", true},
    {"white pawns attack toward rank 8, h-side", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", false, "f5", true},
    {"not backward", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", false, "d3", false},
    {"not straight ahead", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", false, "e5", false},
    {"black pawns attack toward rank 1", "4k3/8/8/4p3/8/8/8/4K3 w - - 0 1", true, "d4", true},
    {"black pawns not backward", "4k3/8/8/4p3/8/8/8/4K3 w - - 0 1", true, "d6", false},
    {"a pawn on the h-file does not wrap", "4k3/8/8/8/7P/8/8/4K3 w - - 0 1", false, "a6", false},
    {"a black pawn on the a-file does not wrap", "4k3/8/8/p7/8/8/8/4K3 w - - 0 1", true, "h3", false},
    {"a knight on h1 does not wrap", "4k3/8/8/8/8/8/8/4K2n w - - 0 1", true, "b3", false},
    {"a knight on h1 reaches g3", "4k3/8/8/8/8/8/8/4K2n w - - 0 1", true, "g3", true},
    {"a king attacks next to it", "4k3/8/8/8/8/8/8/K7 w - - 0 1", true, "d7", true},
    {"a king does not attack two squares away", "4k3/8/8/8/8/8/8/K7 w - - 0 1", true, "e6", false},
    {"a bishop blocked on its diagonal", "4k3/8/8/8/8/2p5/8/b3K3 w - - 0 1", true, "d4", false},
    {"a bishop up to the blocker", "4k3/8/8/8/8/2p5/8/b3K3 w - - 0 1", true, "b2", true},
    {"a rook on a2 does not reach h1", "4k3/8/8/8/8/8/r7/4K3 w - - 0 1", true, "h1", false},
    {"pieces of the asking colour never attack", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", true, "a8", false},
};

class AttackTest : public ::testing::TestWithParam<AttackCase> {};

TEST_P(AttackTest, Answers) {
    const AttackCase& c = GetParam();
    EXPECT_EQ(PositionFromFen(c.fen).IsSquareAttacked(c.white, Sq(c.square)), c.attacked);
}

INSTANTIATE_TEST_SUITE_P(Positions, AttackTest, ::testing::ValuesIn(kAttackCases));

// The attack test by its definition, with geometry of its own (file and rank
// differences, rays walked a step at a time), none of the tables of the code
// under test: every piece of the other colour that attacks the target by the
// way it moves, and for a slider a clear ray, which the king of the asking
// colour does not block.
bool AttackedByDefinition(const CPosition& position, bool white, int target) {
    const int targetFile = target % 8, targetRank = target / 8;
    for (int s = 0; s < 64; ++s) {
        const int code = position.board[s];
        // Skips empty squares and pieces of the asking colour, whose codes are positive for white
        // and negative for black.
        if (code == EMPTY || (code > 0) == white) continue;
        // The differences run from the attacker to the target, so their signs give the direction
        // of travel.
        const int df = targetFile - s % 8, dr = targetRank - s / 8;
        const int adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
        // A piece on the target does not attack its own square. Without this check a king there
        // would pass the distance test below with 0 and 0, and a slider would count as having a
        // clear ray.
        if (adf == 0 && adr == 0) continue;
        const int type = code < 0 ? -code : code;
        if (type == PAWN) {
            // The sign of dr matters for pawns: a white pawn on e4 attacks d5 with df = -1 and dr
            // = 1, but not d3, where dr = -1.
            if (adf == 1 && dr == (code > 0 ? 1 : -1)) return true;
            continue;
        }
        if (type == KNIGHT) {
            if ((adf == 1 && adr == 2) || (adf == 2 && adr == 1)) return true;
            continue;
        }
        if (type == KING) {
            if (adf <= 1 && adr <= 1) return true;
            continue;
        }
        const bool straight = adf == 0 || adr == 0, diagonal = adf == adr;
        // Pawns, knights and kings have been dealt with above, so the last branch is the bishop.
        const bool reaches = type == QUEEN ? straight || diagonal : type == ROOK ? straight : diagonal;
        if (!reaches) continue;
        // Each step is -1, 0 or 1. The walk meets the target exactly because the line was found
        // straight or diagonal first; on any other line it could miss the target and run off the
        // board. From a1 to h8 it steps by 1 and 1 and looks at the six squares from b2 to g7.
        const int stepFile = (df > 0) - (df < 0), stepRank = (dr > 0) - (dr < 0);
        bool clear = true;
        for (int f = s % 8 + stepFile, r = s / 8 + stepRank; f != targetFile || r != targetRank;
             f += stepFile, r += stepRank) {
            const int blocker = position.board[r * 8 + f];
            // The target itself is never looked at, so what stands there cannot block. The king of
            // the asking colour is passed over, while the attacker's own king blocks like any
            // other piece.
            if (blocker != EMPTY && blocker != (white ? KING : -KING)) {
                clear = false;
                break;
            }
        }
        // A blocked slider does not settle the answer, since a later piece may still attack the
        // target.
        if (clear) return true;
    }
    return false;
}

TEST(AttackTest, AnswersAsTheDefinitionEverywhere) {
    std::vector<CPosition> positions;
    // The tree grows many times over with each ply, and each position kept costs 128 comparisons,
    // 64 targets for both colours.
    const int depth = MOVETRACE_SANITIZED ? 2 : 3;
    for (const char* fen : kStandardFens)
        ForEachNode(PositionFromFen(fen), depth, [&](const CPosition& p) { positions.push_back(p); });
    // Adds crowded rays, pawns on their last ranks, a king in the line of a rook, and two kings
    // side by side, which legal play cannot reach.
    for (const char* fen : {kWhiteQueens, kBothQueens, "P3k2P/8/8/8/8/8/8/p3K2p w - - 0 1",
                            "4r2k/8/8/8/8/8/4K3/8 w - - 0 1", "8/8/3kK3/8/8/8/8/8 w - - 0 1"})
        positions.push_back(PositionFromFen(fen));
    for (const CPosition& position : positions) {
        for (bool white : {true, false}) {
            for (int target = 0; target < 64; ++target) {
                ASSERT_EQ(position.IsSquareAttacked(white, target), AttackedByDefinition(position, white, target))
                    << position.GetFen() << " white " << white << " square " << SquareText(target);
            }
        }
    }
}

// The index is the origin shifted left by 6, joined with the destination. The low three bits hold
// the direction, as in 0x34D & 7 = 5. An entry knows nothing of the pieces on the board: a1 to h8
// has one whatever stands between, so blockers have to be checked apart from the table.
TEST(AttackTableTest, Entries) {
    EXPECT_EQ(g_attackTable[Sq("e4") << 6 | Sq("f5")], 0x351u);
    EXPECT_EQ(g_attackTable[Sq("e4") << 6 | Sq("e6")], 0x182u);
    EXPECT_EQ(g_attackTable[Sq("e4") << 6 | Sq("d3")], 0x34Du);  // king, queen, bishop, black pawn, direction 5
    EXPECT_EQ(g_attackTable[Sq("e4") << 6 | Sq("f6")], 0x020u);
    EXPECT_EQ(g_attackTable[Sq("e4") << 6 | Sq("e4")], 0u);
    // h1 and a2 are neighbours by index, 7 and 8, but no piece moves from one to the other, so the
    // entry must be empty.
    EXPECT_EQ(g_attackTable[Sq("h1") << 6 | Sq("a2")], 0u);
    EXPECT_EQ(g_attackTable[Sq("a1") << 6 | Sq("h8")], 0x141u);
    EXPECT_EQ(g_attackTable[Sq("h8") << 6 | Sq("a8")], 0x184u);
}

// Both frames are windows on one shared list, the second starting where the first ends. That is
// why the first is filled before the second is made.
TEST(MoveFrameTest, DepthOneStartsBehindDepthZero) {
    CMoveList list(256, 2);
    CMoveFrame first(list, 0);
    CPosition().GenerateMoves(first);
    ASSERT_EQ(first.GetCount(), 20);
    CMoveFrame second(list, 1);
    EXPECT_EQ(second.GetCount(), 0);
    second.Add(Move(1234));
    EXPECT_EQ(second.GetCount(), 1);
    EXPECT_EQ(second.GetAt(0), Move(1234));
    // GetAt counts from the start of the frame and is not held to its count of 20, which lets the
    // test look into the second frame's part of the list.
    EXPECT_EQ(first.GetAt(20), Move(1234));  // it landed behind the 20th move
    EXPECT_EQ(first.GetCount(), 20);
    EXPECT_EQ(Coord(first.GetAt(0)), "b1c3");
    EXPECT_EQ(Coord(first.GetAt(19)), "h2h4");
    // Clearing the deeper frame must give back its own part alone and leave the 20 moves before it
    // in place.
    second.Clear();
    EXPECT_EQ(second.GetCount(), 0);
    EXPECT_EQ(first.GetCount(), 20);
    first.Clear();
    EXPECT_EQ(first.GetCount(), 0);
}

// The 1300 moves go well past the 256 the list is made for. Contents are read back after the last
// Add, so a move lost or overwritten while the list grew for either frame would show.
TEST(MoveFrameTest, ListsGrowWithoutLosingMoves) {
    CMoveList list(256, 2);
    CMoveFrame first(list, 0);
    for (uint32_t i = 1; i <= 1000; ++i) first.Add(Move(i));
    CMoveFrame second(list, 1);
    // Starting at 5001 keeps these codes apart from the first frame's 1 to 1000, so an overlap
    // cannot go unnoticed.
    for (uint32_t i = 1; i <= 300; ++i) second.Add(Move(5000 + i));
    ASSERT_EQ(first.GetCount(), 1000);
    ASSERT_EQ(second.GetCount(), 300);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(first.GetAt(i), Move(static_cast<uint32_t>(i + 1)));
    for (int i = 0; i < 300; ++i) ASSERT_EQ(second.GetAt(i), Move(static_cast<uint32_t>(5001 + i)));
}

TEST(MoveRoomTest, EveryMoveOfFifteenQueensIsKept) {
    for (const char* fen : {kWhiteQueens, kBothQueens}) {
        SCOPED_TRACE(fen);
        const CPosition position = PositionFromFen(fen);
        // The same moves, one piece at a time into lists of their own.
        std::vector<std::string> expected;
        // Goes through the squares in the generator's own order, so the lists can be compared
        // without sorting.
        for (int square = 0; square < 64; ++square) {
            // White is to move in both positions, so black pieces (negative) and empty squares (0)
            // add nothing.
            if (position.board[square] <= 0) continue;
            const auto piece = CoordList([&](CMoveFrame& frame) {
                if (position.board[square] == KING) {
                    position.GenerateKingMoves(square, frame);
                } else {
                    // Any white piece other than the king is a queen in these two positions, hence
                    // all eight directions. Another kind of piece in the FEN would make the
                    // expected list wrong.
                    for (int d = 0; d < 8; ++d) position.GenerateSlidingMoves(true, square, d, frame);
                }
            });
            expected.insert(expected.end(), piece.begin(), piece.end());
        }
        const auto all = CoordList([&](CMoveFrame& frame) { position.GenerateMoves(frame); });
        // Without this bound, two lists that were equally short would pass and prove nothing about
        // room.
        EXPECT_GT(all.size(), 170u);
        EXPECT_EQ(all, expected);
    }
}

TEST(MoveRoomTest, TwoFramesOfManyMovesShareOneList) {
    const CPosition white = PositionFromFen(kBothQueens);
    CPosition black(white);
    // Changes the side to move on a copy, so both sides generate from the same board.
    black.whiteToMove = false;
    const auto whiteMoves = CoordList([&](CMoveFrame& frame) { white.GenerateLegalMoves(frame); });
    const auto blackMoves = CoordList([&](CMoveFrame& frame) { black.GenerateLegalMoves(frame); });
    // Makes sure that the two lists together do not fit into 256 places, which is the case the
    // rest of the test is about.
    ASSERT_GT(whiteMoves.size() + blackMoves.size(), 256u);

    CMoveList list(256, 2);
    CMoveFrame first(list, 0);
    white.GenerateLegalMoves(first);
    // Made after the first frame is full, so that it starts behind white's last move.
    CMoveFrame second(list, 1);
    black.GenerateLegalMoves(second);
    std::vector<std::string> firstMoves, secondMoves;
    for (int i = 0; i < first.GetCount(); ++i) firstMoves.push_back(Coord(first.GetAt(i)));
    for (int i = 0; i < second.GetCount(); ++i) secondMoves.push_back(Coord(second.GetAt(i)));
    // The first frame is read after the second was filled, which shows that growing the list for
    // black kept white's moves.
    EXPECT_EQ(firstMoves, whiteMoves);
    EXPECT_EQ(secondMoves, blackMoves);
}

TEST(MoveRoomTest, PawnsOnTheirLastRankAreInert) {
    // Perft drives generation, the legality filter and MakeMove around pawns
    // that stand where no pawn can move (the sanitizer build checks that no
    // square off the board is read). Within four plies neither king comes
    // near them, and pawns there attack nothing, so the counts are those of
    // the bare kings.
    const CPosition withPawns = PositionFromFen("P3k2P/8/8/8/8/8/8/p3K2p w - - 0 1");
    const CPosition bare = PositionFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(Perft(withPawns, 4), Perft(bare, 4));
    CPosition black(withPawns);
    // Started again with black to move, so that the idle pawns of either colour are met at the
    // first ply.
    black.whiteToMove = false;
    CPosition bareBlack(bare);
    bareBlack.whiteToMove = false;
    EXPECT_EQ(Perft(black, 4), Perft(bareBlack, 4));
}

// Every code and destination: the moves found by looking back from the square
// are those of the piece's generators that end there.
void ExpectMovesToMatchGenerators(const CPosition& position) {
    // Covers the twelve piece codes, including those of the side not to move.
    for (int code = -KING; code <= KING; ++code) {
        if (code == EMPTY) continue;
        CMoveList list(256, 2);
        CMoveFrame all(list, 0);
        position.GeneratePieceMoves(code, all);
        for (int to = 0; to < 64; ++to) {
            // Whole move codes are collected, so the captured piece, the special flag and the
            // promotion must agree as well as the squares.
            std::vector<uint32_t> expected, found;
            for (int i = 0; i < all.GetCount(); ++i)
                if (all.GetAt(i).To() == to) expected.push_back(all.GetAt(i).Code());
            CMoveList toList(256, 2);
            CMoveFrame frame(toList, 0);
            position.GeneratePieceMovesTo(code, to, frame);
            for (int i = 0; i < frame.GetCount(); ++i) found.push_back(frame.GetAt(i).Code());
            // Looking back from a square may find the moves in another order, so both lists are
            // sorted. Duplicates are kept, and a move found twice still fails.
            std::sort(expected.begin(), expected.end());
            std::sort(found.begin(), found.end());
            ASSERT_EQ(found, expected) << "code " << code << " to " << SquareText(to) << " in " << position.GetFen();
        }
    }
}

TEST(MovesToSquareTest, SameAsTheGeneratorsOverTheTrees) {
    // Each node costs 768 comparisons, 12 codes by 64 squares, which is why the sanitizer build
    // stops a ply earlier.
    const int depth = MOVETRACE_SANITIZED ? 2 : 3;
    for (const char* fen : kStandardFens)
        ForEachNode(PositionFromFen(fen), depth, [](const CPosition& p) { ExpectMovesToMatchGenerators(p); });
}

TEST(MovesToSquareTest, SameAsTheGeneratorsOnOddRecords) {
    std::vector<CPosition> records;
    // Pawns about to promote, by push and by capture, on both sides.
    records.push_back(PositionFromFen("r1n1k2r/1P4P1/8/8/8/8/1p4p1/R1N1K2R w KQkq - 0 1"));
    records.push_back(PositionFromFen("r1n1k2r/1P4P1/8/8/8/8/1p4p1/R1N1K2R b KQkq - 0 1"));
    // An en-passant square with a piece on it: both captures are generated.
    CPosition twin = PositionFromFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    // The pawn on e5 can now go to d6 in two ways: en passant, with a captured pawn and the
    // special flag, or as a plain capture of the knight. The squares are the same and the codes
    // differ, so both must be found.
    twin.SetSquare(Sq("d6"), -KNIGHT);
    records.push_back(twin);
    CPosition blackTwin = PositionFromFen("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    // The same for black: the pawn on d4 can take the white bishop on e3 or capture en passant
    // there.
    blackTwin.SetSquare(Sq("e3"), BISHOP);
    records.push_back(blackTwin);
    // Pawns on the rank behind their start and on their own last rank.
    CPosition odd = PositionFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    // A white pawn on a1 has a single step, and the one on h8 has no move. Black has the mirror
    // cases on b8 and g1, and its pawn on c2 is one step from promotion.
    odd.SetSquare(Sq("a1"), PAWN);
    odd.SetSquare(Sq("h8"), PAWN);
    odd.SetSquare(Sq("b8"), -PAWN);
    odd.SetSquare(Sq("g1"), -PAWN);
    odd.SetSquare(Sq("c2"), -PAWN);
    records.push_back(odd);
    // The vector holds a copy of the record with white to move, so changing the side here leaves
    // that one as it was.
    odd.whiteToMove = false;
    records.push_back(odd);
    for (const CPosition& record : records) ExpectMovesToMatchGenerators(record);
}

}  // namespace
