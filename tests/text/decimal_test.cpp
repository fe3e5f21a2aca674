// Decimal numbers: read saturated, written as std::to_string writes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "text/decimal.h"

namespace {

struct Read {
    int32_t value;
    std::size_t length;  // of the run of digits taken
};

// ReadDecimal takes p by reference and leaves it after the last digit it took, so the distance
// from the start of the text is the length of the run.
Read ReadOf(const std::string& text, int32_t max) {
    const char* p = text.data();
    const int32_t value = ReadDecimal(p, text.data() + text.size(), max);
    return {value, static_cast<std::size_t>(p - text.data())};
}

TEST(DecimalTest, ReadsTheRunOfDigitsSaturated) {
    const int32_t max = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(ReadOf("0", max).value, 0);
    EXPECT_EQ(ReadOf("0042 rest", max).value, 42);
    EXPECT_EQ(ReadOf("0042 rest", max).length, 4u);
    // Without a leading digit the value is 0 and the pointer stays put; only the length tells this
    // from a real "0".
    EXPECT_EQ(ReadOf("x1", max).value, 0);
    EXPECT_EQ(ReadOf("x1", max).length, 0u);
    EXPECT_EQ(ReadOf("2147483647", max).value, max);
    EXPECT_EQ(ReadOf("2147483648", max).value, max);
    // Saturation must not stop the reading: all 100 digits are taken although the value reaches
    // its limit after ten.
    const std::string many(100, '9');
    EXPECT_EQ(ReadOf(many, max).value, max);
    EXPECT_EQ(ReadOf(many, max).length, 100u);
    EXPECT_EQ(ReadOf("123", 99).value, 99);
}

TEST(DecimalTest, WritesLikeToString) {
    const int32_t values[] = {0,
                              7,
                              9,
                              10,
                              42,
                              99,
                              100,
                              12345,
                              -1,
                              -10,
                              -100,
                              std::numeric_limits<int32_t>::max(),
                              std::numeric_limits<int32_t>::min()};
    for (int32_t value : values) {
        // The longest value, -2147483648, takes 11 characters. The string is built with what
        // WriteDecimal returns, so the test needs no terminating null.
        char text[12];
        EXPECT_EQ(std::string(text, WriteDecimal(text, value)), std::to_string(value));
    }
}

}  // namespace
