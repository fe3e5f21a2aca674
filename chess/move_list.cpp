#include "chess/move_list.h"

#include <cstring>

void CMoveList::Grow() {
    std::size_t capacity = m_nCapacity * 2;
    auto heap = std::make_unique<Move[]>(capacity);
    std::memcpy(heap.get(), m_pData, m_nCapacity * sizeof(Move));  // bytes: some may never have been set
    m_pHeap = std::move(heap);
    m_pData = m_pHeap.get();
    m_nCapacity = capacity;
}
