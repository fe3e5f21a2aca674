/*
 * Checks that a source reading from memory hands out its bytes in order, at most the chunk limit
 * per read, then returns 0 on every further read without reporting an error.
 */
#include "test_support/memory_source.h"

#include <gtest/gtest.h>

#include <string>

TEST(MemorySource, ChunkLimitCutsEveryReadShort) {
    CMemorySource source(std::string("abcdefg"), 3);
    char buffer[16];
    std::string all;
    for (std::size_t n; (n = source.Read(buffer, sizeof buffer)) != 0;) {
        EXPECT_LE(n, 3u);
        all.append(buffer, n);
    }
    EXPECT_EQ(all, "abcdefg");
    EXPECT_EQ(source.Read(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(source.HasError());
}

TEST(MemorySource, EmptyBufferEndsAtOnce) {
    CMemorySource source(nullptr, 0);
    char c;
    EXPECT_EQ(source.Read(&c, 1), 0u);
}
