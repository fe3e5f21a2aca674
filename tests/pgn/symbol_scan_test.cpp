// The symbol scans against the character rule.
#include "pgn/symbol_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::size_t PlainRun(const std::string& bytes) {
    std::size_t n = 0;
    while (n < 16 && IsSymbolCharacter(static_cast<unsigned char>(bytes[n]))) ++n;
    return n;
}

TEST(SymbolScanTest, EveryByteAtEveryPlaceOfTheRun) {
    for (int c = 0; c < 256; ++c) {
        for (std::size_t at = 0; at < 16; ++at) {
            std::string bytes(16, 'e');
            for (std::size_t i = 0; i < at; ++i) bytes[i] = "Nf3xd5+#=:-_09AZ"[i];
            bytes[at] = static_cast<char>(c);
            ASSERT_EQ(SymbolRunIn16(bytes.data()), PlainRun(bytes)) << "byte " << c << " at " << at;
        }
    }
}

// SymbolRunLength over runs shorter and longer than 16 bytes, ended by a
// byte that is no symbol character or by the end of the bytes, with more
// symbol characters after the end of the run.
TEST(SymbolScanTest, RunLengthOfShortAndLongRuns) {
    const std::string symbols = "Nf3xd5+#=:-_09AZaz";
    for (std::size_t length = 0; length <= 50; ++length) {
        std::string run;
        for (std::size_t i = 0; i < length; ++i) run += symbols[i % symbols.size()];
        EXPECT_EQ(SymbolRunLength(run), length) << run;
        for (const char end : {' ', '\n', '[', '\x80', '\xff', '\0'}) {
            for (std::size_t after = 0; after <= 20; ++after) {
                const std::string bytes = run + end + std::string(after, 'e');
                ASSERT_EQ(SymbolRunLength(bytes), length) << testing::PrintToString(bytes);
            }
        }
    }
}

}  // namespace
