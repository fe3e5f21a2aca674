// The piece letters and the letter-to-piece table: each the other's inverse.
#include <gtest/gtest.h>

#include <string>

#include "chess/piece_letters.h"

namespace {

TEST(PieceLettersTest, LetterOfEveryCode) {
    std::string letters;
    // Runs from -6 to 6, so black's king comes first and the blank of EMPTY falls in the middle.
    for (int code = -KING; code <= KING; ++code) letters += PieceCodeLetter(code);
    EXPECT_EQ(letters, "kqrbnp PNBRQK");
    std::string types;
    for (int type = EMPTY; type <= KING; ++type) types += PieceTypeLetter(type);
    EXPECT_EQ(types, " PNBRQK");
}

TEST(PieceLettersTest, CodeOfEveryByte) {
    for (int byte = 0; byte < 256; ++byte) {
        // Where char is signed, bytes from 128 up become negative here, so the lookup is also
        // tried with negative characters.
        const char c = static_cast<char>(byte);
        const int code = PieceCodeOfLetter(c);
        if (code == EMPTY) {
            // Byte 0 is not found either, because the string's length leaves out its terminator.
            EXPECT_EQ(std::string("kqrbnpPNBRQK").find(c), std::string::npos) << byte;
        } else {
            EXPECT_EQ(PieceCodeLetter(code), c) << byte;
        }
    }
    EXPECT_EQ(PieceCodeOfLetter(' '), EMPTY);
    EXPECT_EQ(PieceCodeOfLetter('N'), KNIGHT);
    EXPECT_EQ(PieceCodeOfLetter('q'), -QUEEN);
}

}  // namespace
