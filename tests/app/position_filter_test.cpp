// The position filter: the game ply of a position, quiet positions, and the
// ply window.
#include "app/position_filter.h"

#include <gtest/gtest.h>

#include <string>

#include "chess/position.h"

namespace {

CPosition FromFen(const std::string& fen) {
    CPosition position;
    EXPECT_TRUE(position.SetFromFen(fen)) << fen;
    return position;
}

Move San(const CPosition& position, const std::string& san) {
    Move move;
    EXPECT_TRUE(position.SanToMove(san, move)) << san;
    return move;
}

TEST(PositionFilter, GamePlyAsTheFenSays) {
    EXPECT_EQ(GamePly(CPosition()), 0);
    CPosition position;
    position.MakeMove(San(position, "e4"));
    EXPECT_EQ(GamePly(position), 1);
    position.MakeMove(San(position, "e5"));
    EXPECT_EQ(GamePly(position), 2);
    EXPECT_EQ(GamePly(FromFen("4k3/8/8/8/8/8/8/4K3 b - - 0 40")), 79);
    EXPECT_EQ(GamePly(FromFen("4k3/8/8/8/8/8/8/4K3 w - - 7 1")), 0);
    EXPECT_EQ(GamePly(FromFen("4k3/8/8/8/8/8/8/4K3 b - - 0 2147483647")), 4294967293);
}

// Positions and the move played from them (none: a leaf).
TEST(PositionFilter, QuietPositions) {
    const struct {
        const char* fen;
        const char* played;  // "" for none
        bool quiet;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e4", true},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "", true},
        // A capture, en passant included, and a promotion, capturing or not.
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "exd5", false},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "Nc3", true},
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "exd6", false},
        {"1r5k/P7/8/8/8/8/8/K7 w - - 0 1", "a8=Q", false},
        {"1r5k/P7/8/8/8/8/8/K7 w - - 0 1", "axb8=N", false},
        {"1r5k/P7/8/8/8/8/8/K7 w - - 0 1", "Ka2", true},
        // Castling is no capture.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", true},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O-O", true},
        // In check: not quiet, whatever is played, and as a leaf.
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "Kf2", false},
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "", false},
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "", false},
        // A move that gives check leaves the position quiet.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "Ra8+", true},
    };
    for (const auto& c : cases) {
        const CPosition position = FromFen(c.fen);
        const Move played = *c.played == '\0' ? Move() : San(position, c.played);
        EXPECT_EQ(IsQuietPosition(position.IsInCheck(), played), c.quiet) << c.fen << " " << c.played;
        PositionFilter quiet;
        quiet.quietOnly = true;
        EXPECT_EQ(quiet.Keeps(position, position.GetCheckFacts(), played), c.quiet) << c.fen << " " << c.played;
        EXPECT_TRUE(PositionFilter().Keeps(position, position.GetCheckFacts(), played));
    }
}

TEST(PositionFilter, PlyWindow) {
    PositionFilter window;
    EXPECT_TRUE(window.KeepsAll());
    window.minPly = 16;
    window.maxPly = 17;
    EXPECT_FALSE(window.KeepsAll());
    const CheckFacts unknown;
    EXPECT_FALSE(window.Keeps(FromFen("4k3/8/8/8/8/8/8/4K3 b - - 0 8"), unknown, Move()));   // ply 15
    EXPECT_TRUE(window.Keeps(FromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 9"), unknown, Move()));    // 16
    EXPECT_TRUE(window.Keeps(FromFen("4k3/8/8/8/8/8/8/4K3 b - - 0 9"), unknown, Move()));    // 17
    EXPECT_FALSE(window.Keeps(FromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 10"), unknown, Move()));  // 18
}

}  // namespace
