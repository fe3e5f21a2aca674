// The 16-byte symbol scan against the character rule, byte by byte.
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

}  // namespace
