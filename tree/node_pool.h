// CNodePool: storage for the nodes of game trees, reused from game to game.
//
// A game of a thousand moves makes a thousand nodes and drops them all at
// once when the next game is read. The pool hands out node-sized blocks one
// after another from chunks it keeps, and takes them all back at once
// (Reset) for the next tree, so that reading a game does not go to the heap
// for every move, and a block costs its size and nothing more. The memory is
// given back by Clear and when the pool is destroyed; every node made from
// it must be gone by then, and before a Reset.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class CNodePool {
public:
    // What every block is aligned for: objects of pointers and integers.
    static constexpr std::size_t kAlignment = alignof(void*);

    // Blocks of blockSize bytes, rounded up to a multiple of kAlignment.
    explicit CNodePool(std::size_t blockSize);
    CNodePool(const CNodePool&) = delete;
    CNodePool& operator=(const CNodePool&) = delete;

    // A block of its own, in no other use until the next Reset; throws
    // std::bad_alloc when no chunk can be had.
    void* Allocate() {
        if (m_pNext == m_pEnd) NextChunk();
        void* block = m_pNext;
        m_pNext += m_nBlockSize;
        return block;
    }
    // Takes every block back: the next ones are handed out again from the
    // first chunk on. The chunks are kept.
    void Reset();
    // Takes every block back and gives the chunks back to the heap.
    void Clear();

    std::size_t BlockSize() const { return m_nBlockSize; }

private:
    static constexpr std::size_t kBlocksPerChunk = 1024;

    // Moves on to the next chunk, making it when there is none.
    void NextChunk();

    std::size_t m_nBlockSize;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::size_t m_nChunksUsed = 0;  // the chunks handed out from, the current one included
    char* m_pNext = nullptr;        // the next block of the current chunk
    char* m_pEnd = nullptr;         // the end of the current chunk
};
