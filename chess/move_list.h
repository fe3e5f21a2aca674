// CMoveList and CMoveFrame: scratch storage for move codes.
//
// A list owns the storage; frames are stacked segments of it, one a depth
// below the list's count of frame slots. A frame's moves begin where the
// frame below it ends, so a frame may be filled only while no frame above it
// is in use.
//
// The storage grows when a frame runs out of room, so no move is ever written
// outside the list or lost, however many moves a position has. Frames hold
// indices, not pointers, so growing never invalidates them. Lists of up to
// kInlineCapacity moves need no heap memory at all, and the inline storage is
// not cleared: a list is made for every legal-move query, and only the moves
// that frames add are ever read.
//
// A frame leaves the list's table when it is destroyed, so a frame started
// later at the depth above finds the root frame below it, never a dead one.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "chess/move.h"

static_assert(std::is_trivially_copyable_v<Move> && sizeof(Move) == 4);

class CMoveList;

class CMoveFrame {
public:
    inline CMoveFrame(CMoveList& list, int depth);
    inline ~CMoveFrame();
    CMoveFrame(const CMoveFrame&) = delete;
    CMoveFrame& operator=(const CMoveFrame&) = delete;

    inline void Add(Move move);
    inline Move& GetAt(int index);
    inline const Move& GetAt(int index) const;
    int GetCount() const { return static_cast<int>(m_nEnd - Start()); }
    void Clear() { m_nEnd = Start(); }

private:
    friend class CMoveList;
    static constexpr int kMaxFrames = 4;  // as many as a list has slots
    CMoveFrame() = default;               // the list's root frame
    std::size_t Start() const { return m_pBelow ? m_pBelow->m_nEnd : 0; }

    CMoveList* m_pList = nullptr;
    const CMoveFrame* m_pBelow = nullptr;
    std::size_t m_nEnd = 0;
    int m_nDepth = -1;  // -1 for the root frame
};

class CMoveList {
public:
    static constexpr int kInlineCapacity = 256;

    inline CMoveList(int capacity, int frameSlots);
    ~CMoveList() = default;
    CMoveList(const CMoveList&) = delete;
    CMoveList& operator=(const CMoveList&) = delete;

private:
    friend class CMoveFrame;
    static constexpr int kMaxFrames = CMoveFrame::kMaxFrames;

    void Grow();

    // Raw room for the moves: Move is trivially copyable, and the moves come
    // to life as frames store them.
    alignas(Move) unsigned char m_aInline[kInlineCapacity * sizeof(Move)];
    std::unique_ptr<Move[]> m_pHeap;
    Move* m_pData;
    std::size_t m_nCapacity;
    CMoveFrame m_rootFrame;
    CMoveFrame* m_apFrames[kMaxFrames] = {};
    [[maybe_unused]] int m_nFrameSlots;  // the bound on frame depths, checked by assertions
};

inline void CMoveFrame::Add(Move move) {
    if (m_nEnd == m_pList->m_nCapacity) m_pList->Grow();
    m_pList->m_pData[m_nEnd++] = move;
}

inline Move& CMoveFrame::GetAt(int index) { return m_pList->m_pData[Start() + index]; }
inline const Move& CMoveFrame::GetAt(int index) const { return m_pList->m_pData[Start() + index]; }

// Construction is inline: a list and a frame are made for every query.
inline CMoveList::CMoveList(int capacity, int frameSlots)
    : m_pData(reinterpret_cast<Move*>(m_aInline)), m_nCapacity(kInlineCapacity), m_nFrameSlots(frameSlots) {
    assert(frameSlots >= 1 && frameSlots <= kMaxFrames);
    m_rootFrame.m_pList = this;
    if (capacity > kInlineCapacity) {
        m_pHeap = std::make_unique<Move[]>(static_cast<std::size_t>(capacity));
        m_pData = m_pHeap.get();
        m_nCapacity = static_cast<std::size_t>(capacity);
    }
}

inline CMoveFrame::CMoveFrame(CMoveList& list, int depth) : m_pList(&list) {
    assert(depth >= 0 && depth < list.m_nFrameSlots);
    m_pBelow = depth > 0 ? list.m_apFrames[depth - 1] : nullptr;
    if (m_pBelow == nullptr) m_pBelow = &list.m_rootFrame;
    m_nEnd = m_pBelow->m_nEnd;
    m_nDepth = depth;
    list.m_apFrames[depth] = this;
}

inline CMoveFrame::~CMoveFrame() {
    if (m_nDepth >= 0 && m_pList->m_apFrames[m_nDepth] == this) m_pList->m_apFrames[m_nDepth] = nullptr;
}
