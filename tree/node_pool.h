// CNodePool: storage for the nodes of game trees, reused from game to game.
//
// A game of a thousand moves makes a thousand nodes and frees them all at
// once when the next game is read. The pool hands out node-sized blocks from
// chunks it keeps, and takes freed blocks back onto a list for the next
// nodes, so that reading a game does not go to the heap for every move. The
// memory is given back when the pool is destroyed; every node made from it
// must be gone by then.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class CNodePool {
public:
    // Blocks of blockSize bytes (at least a pointer), aligned for any node.
    explicit CNodePool(std::size_t blockSize);
    CNodePool(const CNodePool&) = delete;
    CNodePool& operator=(const CNodePool&) = delete;

    void* Allocate() {
        if (m_pFree == nullptr) AddChunk();
        FreeBlock* block = m_pFree;
        m_pFree = block->next;
        return block;
    }
    void Release(void* block) {
        FreeBlock* freed = static_cast<FreeBlock*>(block);
        freed->next = m_pFree;
        m_pFree = freed;
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr std::size_t kBlocksPerChunk = 1024;

    void AddChunk();

    std::size_t m_nBlockSize;
    std::vector<std::unique_ptr<std::max_align_t[]>> m_chunks;
    FreeBlock* m_pFree = nullptr;
};
