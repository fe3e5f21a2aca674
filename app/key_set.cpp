/*
 * Insert and Contains follow the same path through one shard: from the home bucket onward, slot by
 * slot, until the digest or the first empty slot turns up. Insert fills that empty slot, and when
 * the shard reaches its limit, Grow moves its entries into a larger array by way of Place. The
 * search loops have no bound of their own: they end because growth keeps free slots in each shard.
 */
#include "app/key_set.h"

#include <algorithm>
#include <cmath>

namespace {

// The buckets of the smallest shard at first: its slots take 1 KiB.
constexpr std::size_t kFirstBuckets = 16;

// The second half as stored: never zero, which marks an empty slot.
std::uint64_t Stored(std::uint64_t second) { return second == 0 ? 1 : second; }
std::uint32_t Low(std::uint64_t first) { return static_cast<std::uint32_t>(first); }

}  // namespace

CKeySet::CKeySet() {
    // Sizes spread evenly, by their logarithm, over one step of growth.
    for (std::size_t i = 0; i < kShards; ++i) {
        // Shard 0 starts with 16 buckets, shard 128 with ceil(16 x 1.414) = 23 and shard 255 with
        // 32.
        const double spread = std::pow(kGrowth, static_cast<double>(i) / static_cast<double>(kShards));
        Allocate(m_shards[i], static_cast<std::size_t>(std::ceil(kFirstBuckets * spread)));
    }
}

CKeySet::~CKeySet() = default;

void CKeySet::Allocate(Shard& shard, std::size_t bucketCount) {
    // Nothing here writes to the new slots, and a zero second half means empty, so Take has to
    // hand out zeroed memory.
    shard.buckets = static_cast<Bucket*>(m_memory.Take(bucketCount * sizeof(Bucket)));
    shard.bucketCount = bucketCount;
    // 16 buckets have 80 slots, which gives a limit of 72.
    shard.limit = static_cast<std::size_t>(static_cast<double>(bucketCount * kBucketSlots) * kMaxLoad);
}

void CKeySet::Place(Shard& shard, std::uint32_t first, std::uint64_t second) {
    for (std::size_t b = HomeOf(second, shard.bucketCount);; b = b + 1 == shard.bucketCount ? 0 : b + 1) {
        Bucket& bucket = shard.buckets[b];
        for (std::size_t i = 0; i < kBucketSlots; ++i) {
            if (bucket.second[i] == 0) {
                bucket.first[i] = first;
                bucket.second[i] = second;
                return;
            }
        }
    }
}

void CKeySet::Grow(Shard& shard) {
    Shard grown;
    const auto larger = static_cast<std::size_t>(std::ceil(static_cast<double>(shard.bucketCount) * kGrowth));
    Allocate(grown, std::max(larger, shard.bucketCount + 1));
    for (std::size_t b = 0; b < shard.bucketCount; ++b) {
        const Bucket& bucket = shard.buckets[b];
        // Slots fill from the front and are never emptied, so the first empty one ends the bucket.
        for (std::size_t i = 0; i < kBucketSlots && bucket.second[i] != 0; ++i)
            Place(grown, bucket.first[i], bucket.second[i]);
    }
    grown.count = shard.count;
    m_memory.Give(shard.buckets, shard.bucketCount * sizeof(Bucket));
    shard = grown;
}

bool CKeySet::Insert(const Hash128& digest) {
    const std::uint32_t first = Low(digest.h1);
    const std::uint64_t second = Stored(digest.h2);
    Shard& shard = m_shards[ShardOf(second)];
    for (std::size_t b = HomeOf(second, shard.bucketCount);; b = b + 1 == shard.bucketCount ? 0 : b + 1) {
        Bucket& bucket = shard.buckets[b];
        for (std::size_t i = 0; i < kBucketSlots; ++i) {
            if (bucket.second[i] == second && bucket.first[i] == first) return false;
            if (bucket.second[i] == 0) {
                bucket.first[i] = first;
                bucket.second[i] = second;
                // Grow runs once the digest is in its slot and so carries it along; afterwards
                // `bucket` refers to memory given back and must not be used.
                if (++shard.count >= shard.limit) Grow(shard);
                // A plain load and store is enough, as only one thread writes.
                m_nCount.store(m_nCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
                return true;
            }
        }
    }
}

bool CKeySet::Contains(const Hash128& digest) const {
    const std::uint32_t first = Low(digest.h1);
    const std::uint64_t second = Stored(digest.h2);
    const Shard& shard = m_shards[ShardOf(second)];
    for (std::size_t b = HomeOf(second, shard.bucketCount);; b = b + 1 == shard.bucketCount ? 0 : b + 1) {
        const Bucket& bucket = shard.buckets[b];
        for (std::size_t i = 0; i < kBucketSlots; ++i) {
            if (bucket.second[i] == second && bucket.first[i] == first) return true;
            if (bucket.second[i] == 0) return false;
        }
    }
}

std::size_t CKeySet::BytesHeld() const { return m_memory.BytesInUse(); }
