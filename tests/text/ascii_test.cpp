// The ASCII case fold: only A..Z and a..z change case.
#include <gtest/gtest.h>

#include "text/ascii.h"

namespace {

// The counter is an int because a char could never reach 256, and the loop would not end.
TEST(AsciiTest, OnlyLettersOfAsciiChangeCase) {
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const bool upper = byte >= 'A' && byte <= 'Z', lower = byte >= 'a' && byte <= 'z';
        EXPECT_EQ(ToLowerAscii(c), upper ? static_cast<char>(byte + 32) : c) << byte;
        EXPECT_EQ(ToUpperAscii(c), lower ? static_cast<char>(byte - 32) : c) << byte;
    }
}

TEST(AsciiTest, EqualsIgnoringCase) {
    EXPECT_TRUE(EqualsIgnoringAsciiCase("WhiteElo", "whiteelo"));
    EXPECT_TRUE(EqualsIgnoringAsciiCase("", ""));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("White", "Whites"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC4", "\xE4"));  // bytes above 127 stand for themselves
    // '[' is 0x5B and '{' is 0x7B, 32 apart like 'A' and 'a', so a comparison that merely ignored
    // that bit would wrongly match them.
    EXPECT_FALSE(EqualsIgnoringAsciiCase("[", "{"));
}

}  // namespace
