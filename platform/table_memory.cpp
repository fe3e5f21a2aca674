#include "platform/table_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace {

constexpr std::size_t kAlign = 64;
// The memory kept for later blocks, at most: this much, or as much as the
// blocks in use. A table that grows a part at a time takes more than it gave
// back, and from what it gave back where that fits, so that little is kept
// for long; what is no longer kept stays in its region, lost to the blocks
// and resident where it is less than a huge page.
constexpr std::size_t kKeptFloor = std::size_t{8} << 20;

std::size_t RoundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

}  // namespace

CTableMemory::~CTableMemory() {
    for (Region& region : m_regions) ::munmap(region.base, region.size);
}

CTableMemory::Region* CTableMemory::RegionOf(const char* p) {
    for (Region& region : m_regions)
        if (p >= region.base && p < region.base + region.size) return &region;
    return nullptr;
}

void* CTableMemory::Take(std::size_t bytes) {
    bytes = RoundUp(std::max<std::size_t>(bytes, 1), kAlign);
    // Kept memory first, the lowest that is large enough.
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if (it->second < bytes) continue;
        char* const block = it->first;
        const std::size_t left = it->second - bytes;
        m_kept.erase(it);
        if (left > 0) m_kept.emplace(block + bytes, left);
        m_nKept -= bytes;
        std::memset(block, 0, bytes);
        RegionOf(block)->inUse += bytes;
        m_nInUse += bytes;
        return block;
    }
    if (m_regions.empty() || m_regions.back().used + bytes > m_regions.back().size) {
        // A region of whole huge pages at a huge page's boundary: more than
        // that is mapped, and the ends cut off.
        const std::size_t size = RoundUp(std::max(bytes, kRegion), kPage);
        void* mapped =
            ::mmap(nullptr, size + kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        char* const raw = static_cast<char*>(mapped);
        char* const base = reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(raw), kPage));
        if (base > raw) ::munmap(raw, static_cast<std::size_t>(base - raw));
        ::munmap(base + size, static_cast<std::size_t>(raw + size + kPage - (base + size)));
#ifdef MADV_HUGEPAGE
        ::madvise(base, size, MADV_HUGEPAGE);
#endif
        m_regions.push_back(Region{base, size});
    }
    Region& region = m_regions.back();
    char* const block = region.base + region.used;
    region.used += bytes;
    region.inUse += bytes;
    m_nInUse += bytes;
    return block;
}

void CTableMemory::Give(void* block, std::size_t bytes) {
    if (block == nullptr) return;
    bytes = RoundUp(std::max<std::size_t>(bytes, 1), kAlign);
    char* p = static_cast<char*>(block);
    Region* const region = RegionOf(p);
    if (region == nullptr) return;
    region->inUse -= bytes;
    m_nInUse -= bytes;
    if (region->inUse == 0 && region != &m_regions.back()) {
        // The whole region goes back, with what was kept of it.
        for (auto it = m_kept.lower_bound(region->base);
             it != m_kept.end() && it->first < region->base + region->size;) {
            m_nKept -= it->second;
            it = m_kept.erase(it);
        }
        ::munmap(region->base, region->size);
        m_regions.erase(m_regions.begin() + (region - m_regions.data()));
        return;
    }
    // Kept, joined with the kept memory right before and after it.
    auto next = m_kept.lower_bound(p);
    if (next != m_kept.begin()) {
        auto before = std::prev(next);
        if (before->first + before->second == p) {
            p = before->first;
            bytes += before->second;
            m_nKept -= before->second;
            m_kept.erase(before);
        }
    }
    if (next != m_kept.end() && p + bytes == next->first) {
        bytes += next->second;
        m_nKept -= next->second;
        m_kept.erase(next);
    }
    m_kept.emplace(p, bytes);
    m_nKept += bytes;
    Trim();
}

void CTableMemory::Trim() {
    const std::size_t most = std::max(kKeptFloor, m_nInUse);
    while (m_nKept > most && !m_kept.empty()) {
        // The highest kept memory goes, the lowest is taken first.
        const auto last = std::prev(m_kept.end());
        char* const p = last->first;
        const std::size_t bytes = last->second;
        m_nKept -= bytes;
        m_kept.erase(last);
        Region* const region = RegionOf(p);
        if (p + bytes == region->base + region->used) {
            // At the end of what was taken of the region: fresh again.
            region->used = static_cast<std::size_t>(p - region->base);
            const std::size_t from = RoundUp(region->used, kPage);
            if (from < region->size) ::madvise(region->base + from, region->size - from, MADV_DONTNEED);
            continue;
        }
        // The whole pages inside it go back; the memory is no longer kept.
        char* const from = reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(p), kPage));
        char* const to = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(p + bytes) / kPage * kPage);
        if (to > from) ::madvise(from, static_cast<std::size_t>(to - from), MADV_DONTNEED);
        // What is no longer kept is lost to the blocks until its region goes.
    }
}
