// The bound of --sample, computed exactly from the decimal text, and the set
// of digests that --unique keeps.
#include "app/key_selection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "app/key_set.h"

namespace {

TEST(SampleBound, IsTheLeastWholeNumberNotBelowPTimesTwoToThe64) {
    EXPECT_EQ(SampleBound("0.5"), std::uint64_t{1} << 63);
    EXPECT_EQ(SampleBound(".25"), std::uint64_t{1} << 62);
    EXPECT_EQ(SampleBound("0.75000"), std::uint64_t{3} << 62);
    // 0.1 x 2^64 = 1844674407370955161.6
    EXPECT_EQ(SampleBound("0.1"), 1844674407370955162u);
    EXPECT_EQ(SampleBound("0.9"), 16602069666338596455u);  // ...454.4
    // The least share: 2^-64 exactly, and anything above 0 below it.
    EXPECT_EQ(SampleBound("0.0000000000000000000542101086242752217003726400434970855712890625"), 1u);
    EXPECT_EQ(SampleBound("0.00000000000000000000000000000000000000001"), 1u);
    // Every key kept: 1, and a share so close to 1 that no 64-bit number is
    // left above it.
    EXPECT_EQ(SampleBound("1"), std::nullopt);
    EXPECT_EQ(SampleBound("1.0"), std::nullopt);
    EXPECT_EQ(SampleBound("0.99999999999999999999999"), std::nullopt);
    EXPECT_EQ(SampleBound("0.9999999999999999999"), 18446744073709551615u);  // ...614.16
}

TEST(KeySelection, KeepsAHashBelowTheBound) {
    KeySelection keys;
    EXPECT_TRUE(keys.IsEmpty());
    EXPECT_TRUE(keys.SampleKeeps({~std::uint64_t{0}, 0}));
    keys.sampleBelow = 100;
    EXPECT_TRUE(keys.SampleKeeps({99, 5}));
    EXPECT_FALSE(keys.SampleKeeps({100, 5}));
}

// Many digests, most new, some again; an h2 of zero and of one, which are
// stored alike, told apart by h1; digests that differ in the high half of h1
// alone count as one (the set keeps 96 bits); the set grows by shards and
// finds every digest after each growth.
TEST(KeySet, HoldsEachDigestOnce) {
    CKeySet set;
    std::mt19937_64 random(12345);
    std::vector<Hash128> added;
    for (int i = 0; i < 300000; ++i) {
        const Hash128 digest{random(), random()};
        EXPECT_FALSE(set.Contains(digest));
        ASSERT_TRUE(set.Insert(digest));
        added.push_back(digest);
        if (i % 7 == 0) {
            ASSERT_FALSE(set.Insert(added[static_cast<std::size_t>(i) / 2]));
        }
    }
    EXPECT_EQ(set.Count(), 300000);
    for (const Hash128& digest : added) ASSERT_TRUE(set.Contains(digest));
    EXPECT_TRUE(set.Insert({42, 0}));
    EXPECT_FALSE(set.Insert({42, 1}));
    EXPECT_TRUE(set.Insert({43, 0}));
    EXPECT_FALSE(set.Insert({43, 0}));
    EXPECT_FALSE(set.Insert({43 + (std::uint64_t{7} << 32), 0}));
    EXPECT_TRUE(set.Contains({43 + (std::uint64_t{7} << 32), 1}));
    EXPECT_EQ(set.Count(), 300002);
    // A slot of 12.8 bytes (five to a cache line), the slots at most
    // kMaxLoad / kGrowth full.
    EXPECT_LE(static_cast<double>(set.BytesHeld()),
              12.8 * 300002 * CKeySet::kGrowth / CKeySet::kMaxLoad + 64.0 * CKeySet::kShards * 2);
}

}  // namespace
