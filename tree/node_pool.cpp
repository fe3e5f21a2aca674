#include "tree/node_pool.h"

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);

}  // namespace

// Rounded up to whole units of the strictest alignment.
CNodePool::CNodePool(std::size_t blockSize)
    : m_nBlockSize(((blockSize > sizeof(FreeBlock) ? blockSize : sizeof(FreeBlock)) + kAlign - 1) / kAlign * kAlign) {}

void CNodePool::AddChunk() {
    const std::size_t units = m_nBlockSize / kAlign * kBlocksPerChunk;
    m_chunks.push_back(std::make_unique_for_overwrite<std::max_align_t[]>(units));
    char* base = reinterpret_cast<char*>(m_chunks.back().get());
    // Linked so that the blocks are handed out in address order.
    for (std::size_t i = kBlocksPerChunk; i-- > 0;) Release(base + i * m_nBlockSize);
}
