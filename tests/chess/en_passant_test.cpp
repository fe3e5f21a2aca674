// Whether a capture can be made on a position's en-passant square, as
// --legal-ep writes the FEN field.
#include "chess/en_passant.h"

#include <gtest/gtest.h>

#include <string>

#include "chess/position.h"
#include "chess_test_util.h"

namespace {

TEST(EnPassant, LegalCaptureOnTheSquare) {
    const struct {
        const char* fen;
        bool legal;
    } cases[] = {
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", true},
        {"rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 3", true},
        // Pawns on both sides, either one takes.
        {"4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 2", true},
        // No square, or no pawn beside the one that made the double step.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", false},
        {"4k3/8/8/3p4/8/8/8/4K3 w - d6 0 2", false},
        // The capture would leave the king in check: the taking pawn is
        // pinned on a diagonal that it leaves (not on one along which it
        // takes), or both pawns leave the king's rank open.
        {"8/6b1/8/3pP3/8/2K5/8/7k w - d6 0 2", false},
        {"4k3/6K1/8/3pP3/8/2b5/8/8 w - d6 0 2", false},
        {"1b2k3/8/8/3pP3/5K2/8/8/8 w - d6 0 2", true},
        {"8/8/8/K2pP2r/8/8/8/7k w - d6 0 2", false},
        {"7k/8/8/K2pP2q/8/8/8/8 w - d6 0 2", false},
        // In check from the pawn that made the double step: taking it ends
        // the check.
        {"8/8/8/3pP3/4K3/8/8/7k w - d6 0 2", true},
        // A FEN text's square where no double step can have been made.
        {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 2", false},
        {"4k3/8/3p4/3pP3/8/8/8/4K3 w - d6 0 2", false},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d3 0 2", false},
        {"4k3/8/8/3pP3/8/8/8/4K3 b - d6 0 2", false},
    };
    for (const auto& c : cases) EXPECT_EQ(HasLegalEnPassantCapture(PositionFromFen(c.fen)), c.legal) << c.fen;
}

}  // namespace
