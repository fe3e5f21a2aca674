// CTableMemory: memory for the slots of a large table that grows a part at a
// time (app/key_set.h), read at random.
//
// Blocks are taken from regions of address space that the system is asked
// to back with huge pages (2 MiB), so that reading the table at random does
// not cost a walk of the page tables at most reads. A block given back is
// kept for the blocks taken after it (the parts of a table that grow in
// turn give back their old blocks in about the order in which they took
// them, and those next to each other join), so that growing does not make
// the system clear fresh pages again and again; what is kept beyond as
// much as the blocks in use goes back to the system, as does a region once
// none of its blocks is in use.
//
// Every block reads as zero when it is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class CTableMemory {
public:
    static constexpr std::size_t kPage = std::size_t{2} << 20;
    static constexpr std::size_t kRegion = std::size_t{1} << 30;

    CTableMemory() = default;
    CTableMemory(const CTableMemory&) = delete;
    CTableMemory& operator=(const CTableMemory&) = delete;
    ~CTableMemory();

    // A block of `bytes` bytes, aligned to 64, all zero; throws std::bad_alloc
    // when the system has no memory for it.
    void* Take(std::size_t bytes);
    // Gives back a block that Take gave, with its size.
    void Give(void* block, std::size_t bytes);

    // The bytes of the blocks in use.
    std::size_t BytesInUse() const { return m_nInUse; }
    // The bytes given back and kept for later blocks.
    std::size_t BytesKept() const { return m_nKept; }

private:
    struct Region {
        char* base;
        std::size_t size;
        std::size_t used = 0;   // fresh memory from here on
        std::size_t inUse = 0;  // the bytes of its blocks in use
    };
    Region* RegionOf(const char* p);
    // Gives kept memory back to the system while more than the share is kept.
    void Trim();

    std::vector<Region> m_regions;        // the last one is the one taken from
    std::map<char*, std::size_t> m_kept;  // given back: where, and how many bytes
    std::size_t m_nInUse = 0;
    std::size_t m_nKept = 0;
};
