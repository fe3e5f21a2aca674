#include "chess/move_list.h"

#include <algorithm>
#include <cstring>

CMoveList::CMoveList(int capacity, int frameSlots)
    : m_pData(reinterpret_cast<Move*>(m_aInline)), m_nCapacity(kInlineCapacity),
      m_nFrameSlots(std::clamp(frameSlots, 1, kMaxFrames)) {
    m_rootFrame.m_pList = this;
    if (capacity > kInlineCapacity) {
        m_pHeap = std::make_unique<Move[]>(static_cast<std::size_t>(capacity));
        m_pData = m_pHeap.get();
        m_nCapacity = static_cast<std::size_t>(capacity);
    }
}

CMoveList::~CMoveList() = default;

void CMoveList::Grow() {
    std::size_t capacity = m_nCapacity * 2;
    auto heap = std::make_unique<Move[]>(capacity);
    std::memcpy(heap.get(), m_pData, m_nCapacity * sizeof(Move));  // bytes: some may never have been set
    m_pHeap = std::move(heap);
    m_pData = m_pHeap.get();
    m_nCapacity = capacity;
}

CMoveFrame::CMoveFrame(CMoveList& list, int depth) : m_pList(&list) {
    // A depth outside the list's slots is a programming error; treat it as the
    // top slot rather than write outside the frame table.
    depth = std::clamp(depth, 0, list.m_nFrameSlots - 1);
    m_pBelow = depth == 0 ? &list.m_rootFrame : list.m_apFrames[depth - 1];
    if (m_pBelow == nullptr) m_pBelow = &list.m_rootFrame;
    m_nEnd = m_pBelow->m_nEnd;
    m_nDepth = depth;
    list.m_apFrames[depth] = this;
}

CMoveFrame::~CMoveFrame() {
    if (m_nDepth >= 0 && m_pList->m_apFrames[m_nDepth] == this) m_pList->m_apFrames[m_nDepth] = nullptr;
}
