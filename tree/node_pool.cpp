/*
 * Supplies the chunks that blocks are cut from, reusing kept ones before allocating more.
 */
#include "tree/node_pool.h"

CNodePool::CNodePool(std::size_t blockSize)
    : m_nBlockSize((blockSize == 0 ? 1 : blockSize + kAlignment - 1) / kAlignment * kAlignment) {}

void CNodePool::NextChunk() {
    const std::size_t bytes = m_nBlockSize * kBlocksPerChunk;
    // If this throws, the count and both pointers are still unchanged.
    if (m_nChunksUsed == m_chunks.size()) m_chunks.push_back(std::make_unique_for_overwrite<char[]>(bytes));
    m_pNext = m_chunks[m_nChunksUsed++].get();
    m_pEnd = m_pNext + bytes;
}

void CNodePool::Reset() {
    m_nChunksUsed = 0;
    // Equal pointers send the next Allocate into NextChunk, which restarts at chunk 0.
    m_pNext = m_pEnd = nullptr;
}

void CNodePool::Clear() {
    Reset();
    std::vector<std::unique_ptr<char[]>>().swap(m_chunks);
}
