// CTableMemory: blocks that read as zero when taken, also where they reuse
// memory given back, aligned, and counted.
#include "platform/table_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

bool AllZero(const void* block, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < bytes; ++i)
        if (p[i] != 0) return false;
    return true;
}

// Parts of a table that grow in turn, by half each time, as the set of keys
// grows its shards: every block zero and aligned when taken, written full,
// and the memory given back taken again.
TEST(TableMemory, BlocksGrowInTurn) {
    CTableMemory memory;
    std::vector<std::pair<void*, std::size_t>> parts;
    for (std::size_t i = 0; i < 64; ++i) {
        const std::size_t bytes = 1000 + 64 * i;
        void* block = memory.Take(bytes);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
        ASSERT_TRUE(AllZero(block, bytes));
        std::memset(block, 0xab, bytes);
        parts.emplace_back(block, bytes);
    }
    std::size_t given = 0;
    for (int round = 0; round < 12; ++round) {
        for (auto& [block, bytes] : parts) {
            const std::size_t larger = bytes + bytes / 2;
            void* grown = memory.Take(larger);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(grown) % 64, 0u);
            ASSERT_TRUE(AllZero(grown, larger)) << round;
            std::memset(grown, 0xcd, larger);
            memory.Give(block, bytes);
            given += bytes;
            block = grown;
            bytes = larger;
        }
    }
    std::size_t inUse = 0;
    for (const auto& [block, bytes] : parts) inUse += (bytes + 63) / 64 * 64;
    EXPECT_EQ(memory.BytesInUse(), inUse);
    // What was given back is kept for reuse, never more than the blocks in
    // use (or the floor), and some of it was taken again.
    EXPECT_LE(memory.BytesKept(), std::max<std::size_t>(inUse, std::size_t{8} << 20));
    EXPECT_LT(memory.BytesKept(), given);
    for (const auto& [block, bytes] : parts) memory.Give(block, bytes);
    EXPECT_EQ(memory.BytesInUse(), 0u);
}

}  // namespace
