// CKeySet: the set of the digests of the position keys that a run has
// written (--unique), and nothing else: 12 bytes for each distinct key, none
// for a repeat. Of a key's 128-bit digest (h1, h2) it keeps h2 whole and the
// low 32 bits of h1: two keys count as one when those 96 bits agree.
//
// The digests are random, so the set is open addressing without a hash of
// its own: h2 picks one of kShards shards (its top kShardBits bits) and, by
// the rest, its home bucket in that shard; a bucket is five slots, one cache
// line, and an insertion that finds its home bucket full goes on to the next
// buckets (linear probing). Nothing is ever removed, so a search ends at the
// first empty slot. An h2 of zero marks an empty slot: a digest whose h2 is
// zero is stored as if it were one (two digests then count as one only if
// they differ in that alone).
//
// A shard grows on its own, by kGrowth, once kMaxLoad of its slots are
// taken, so that no growth ever rebuilds the whole set, and the memory held
// stays near the digests' own: the shards begin at sizes spread over one
// step of growth, so that they grow at different times, in turn, and the
// set's overall load stays between kMaxLoad / kGrowth and kMaxLoad. Their
// slots lie in huge pages where the system has them (platform/
// table_memory.h): the set is read at random.
//
// One thread uses it at a time; Count may be read on another one.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/table_memory.h"
#include "text/murmur3.h"

class CKeySet {
public:
    static constexpr int kShardBits = 8;
    static constexpr std::size_t kShards = std::size_t{1} << kShardBits;
    static constexpr std::size_t kBucketSlots = 5;
    static constexpr double kMaxLoad = 0.9;
    static constexpr double kGrowth = 2.0;

    CKeySet();
    CKeySet(const CKeySet&) = delete;
    CKeySet& operator=(const CKeySet&) = delete;
    ~CKeySet();

    // Adds the digest; true when it was not in the set.
    bool Insert(const Hash128& digest);
    // Whether the set holds the digest.
    bool Contains(const Hash128& digest) const;
    // Asks the processor to bring the digest's home bucket into the cache,
    // for an Insert or Contains soon after.
    void Prefetch(const Hash128& digest) const {
        const Shard& shard = m_shards[ShardOf(digest.h2)];
        const std::size_t home = HomeOf(digest.h2, shard.bucketCount);
        __builtin_prefetch(&shard.buckets[home]);
    }

    // The digests in the set.
    std::int64_t Count() const { return m_nCount.load(std::memory_order_relaxed); }
    // The bytes of the slots that the set holds.
    std::size_t BytesHeld() const;

private:
    struct alignas(64) Bucket {
        std::uint64_t second[kBucketSlots];  // h2; 0: empty
        std::uint32_t first[kBucketSlots];   // the low bits of h1
    };
    static_assert(sizeof(Bucket) == 64);
    struct Shard {
        Bucket* buckets = nullptr;
        std::size_t bucketCount = 0;
        std::size_t count = 0;
        std::size_t limit = 0;  // the count at which it grows
    };

    static std::size_t ShardOf(std::uint64_t second) { return static_cast<std::size_t>(second >> (64 - kShardBits)); }
    static std::size_t HomeOf(std::uint64_t second, std::size_t bucketCount) {
        return static_cast<std::size_t>((static_cast<unsigned __int128>(second << kShardBits) * bucketCount) >> 64);
    }
    void Allocate(Shard& shard, std::size_t bucketCount);
    // Puts a digest known to be absent into the shard, which has room.
    static void Place(Shard& shard, std::uint32_t first, std::uint64_t second);
    void Grow(Shard& shard);

    CTableMemory m_memory;
    Shard m_shards[kShards];
    std::atomic<std::int64_t> m_nCount{0};
};
