// The castling field of Chess960 positions: read in X-FEN and Shredder-FEN,
// written in X-FEN.
#include <gtest/gtest.h>

#include <string>

#include "chess_test_util.h"

namespace {

struct FieldCase {
    const char* fen;
    const char* written;  // the castling field written back, or nullptr when the text is refused
};

const FieldCase kFieldCases[] = {
    // K and Q name the outermost rook on each side of the king; a file
    // letter names the rook on that file; both forms may mix.
    {"r1k4r/8/8/8/8/8/8/R1K4R w KQkq - 0 1", "KQkq"},
    {"r1k4r/8/8/8/8/8/8/R1K4R w HAha - 0 1", "KQkq"},
    {"r1k4r/8/8/8/8/8/8/R1K4R w Kha - 0 1", "Kkq"},
    {"r1k4r/8/8/8/8/8/8/R1K4R w qK - 0 1", "Kq"},
    // Two rooks on one side: the inner one is written by its file letter.
    {"4k3/8/8/8/8/8/8/4KRR1 w F - 0 1", "F"},
    {"4k3/8/8/8/8/8/8/4KRR1 w G - 0 1", "K"},
    {"4k3/8/8/8/8/8/8/4KRR1 w K - 0 1", "K"},
    {"rr2k3/8/8/8/8/8/8/4K3 b b - 0 1", "b"},
    {"rr2k3/8/8/8/8/8/8/4K3 b q - 0 1", "q"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "-"},
    // Refused: a letter naming no rook, a file letter of the king's own
    // file, a second right for one side, a king off its first rank, a rook
    // of the other colour, any other letter.
    {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", nullptr},
    {"4k3/8/8/8/8/8/8/4K2R w G - 0 1", nullptr},
    {"4k3/8/8/8/8/8/8/4K2R w E - 0 1", nullptr},
    {"4k3/8/8/8/8/8/8/4KRR1 w FG - 0 1", nullptr},
    {"4k3/8/8/8/8/8/8/4KRR1 w KK - 0 1", nullptr},
    {"4k3/8/8/8/8/8/4K3/7R w K - 0 1", nullptr},
    {"4k3/8/8/8/8/8/4K3/7R w H - 0 1", nullptr},
    {"4k3/8/8/8/8/8/8/4K2r w H - 0 1", nullptr},
    {"4k3/8/8/8/8/8/8/4K2R w I - 0 1", nullptr},
};

TEST(Chess960Fen, CastlingFieldIsReadAndWrittenBack) {
    for (const FieldCase& c : kFieldCases) {
        SCOPED_TRACE(c.fen);
        CPosition position;
        const std::string before = position.GetFen();
        const bool accepted = position.SetFromFen(c.fen, true);
        ASSERT_EQ(accepted, c.written != nullptr);
        if (!accepted) {
            EXPECT_EQ(position.GetFen(), before);
            continue;
        }
        const std::vector<std::string> fields = Words(position.GetFen());
        ASSERT_EQ(fields.size(), 6u);
        EXPECT_EQ(fields[2], c.written);
    }
}

TEST(Chess960Fen, FileLettersInTheCastlingFieldMarkChess960) {
    EXPECT_TRUE(CPosition::CastlingFieldNamesFiles("r1k4r/8/8/8/8/8/8/R1K4R w HAha - 0 1"));
    EXPECT_TRUE(CPosition::CastlingFieldNamesFiles("r1k4r/8/8/8/8/8/8/R1K4R wKb - 0 1"));
    EXPECT_FALSE(CPosition::CastlingFieldNamesFiles("r1k4r/8/8/8/8/8/8/R1K4R w KQkq e3 0 1"));
    EXPECT_FALSE(CPosition::CastlingFieldNamesFiles("r1k4r/8/8/8/8/8/8/R1K4R w - e3 0 1"));
    EXPECT_FALSE(CPosition::CastlingFieldNamesFiles("r1k4r/8/8/8/8/8/8/R1K4R w -e3 0 1"));
    EXPECT_FALSE(CPosition::CastlingFieldNamesFiles("r1k4r/8/8/8/8/8/8/R1K4R w"));
    EXPECT_FALSE(CPosition::CastlingFieldNamesFiles("not a position w Ab"));
}

// The standard reading keeps its rules: rooks in the corners and the king on
// the e-file, KQkq only.
TEST(Chess960Fen, StandardReadingRefusesChess960Fields) {
    CPosition position;
    EXPECT_FALSE(position.SetFromFen("r1k4r/8/8/8/8/8/8/R1K4R w KQkq - 0 1"));
    EXPECT_FALSE(position.SetFromFen("r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1"));
    EXPECT_TRUE(position.SetFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"));
    EXPECT_FALSE(position.chess960);
}

}  // namespace
