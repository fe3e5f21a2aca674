#include "tree/game_node.h"

#include <cassert>
#include <cstring>

// Five words a node, in the pool's blocks.
static_assert(sizeof(CGameNode) <= 5 * sizeof(void*));
static_assert(alignof(CGameNode) <= CNodePool::kAlignment);

CGameNode::CGameNode(Move move, int nag, const std::string& comment) : m_nMove(move.Code()), m_nNag(nag) {
    SetComment(comment);
}

CGameNode* CGameNode::Create(CNodePool& pool, Move move, int nag, const std::string& comment) {
    assert(pool.BlockSize() >= sizeof(CGameNode));
    return new (pool) CGameNode(move, nag, comment);
}

CGameNode* CGameNode::Create(CNodePool& pool, Move move) {
    assert(pool.BlockSize() >= sizeof(CGameNode));
    return new (pool) CGameNode(move);
}

// A root is never deleted: it lives in the game record that holds the tree.
// The block stays the pool's until its Reset.
void CGameNode::operator delete(CGameNode* node, std::destroying_delete_t) { node->~CGameNode(); }

// Depth first without recursion: unlink the current node's first child and
// step down into it; a node left without children is destroyed and the walk
// goes back up through its parent link. Every node is out of its parent's
// ring, and has no children left, when it is deleted, so its own destructor
// does nothing but release the comment.
void CGameNode::DeleteChildren() {
    CGameNode* node = this;
    for (;;) {
        CGameNode* last = node->m_pLastChild;
        if (last != nullptr) {
            CGameNode* child = last->m_pNextSibling;
            if (child == last)
                node->m_pLastChild = nullptr;
            else
                last->m_pNextSibling = child->m_pNextSibling;
            child->m_pNextSibling = nullptr;
            node = child;
            continue;
        }
        if (node == this) return;
        CGameNode* parent = node->m_pParent;
        delete node;
        node = parent;
    }
}

void CGameNode::AddChild(CGameNode* child) {
    assert(child != nullptr);
    child->m_pParent = this;
    if (m_pLastChild == nullptr) {
        child->m_pNextSibling = child;
    } else {
        child->m_pNextSibling = m_pLastChild->m_pNextSibling;
        m_pLastChild->m_pNextSibling = child;
    }
    m_pLastChild = child;
}

std::string_view CGameNode::GetCommentView() const {
    if (!m_pComment) return std::string_view();
    std::size_t length;
    std::memcpy(&length, m_pComment.get(), sizeof length);
    return std::string_view(m_pComment.get() + sizeof length, length);
}

std::unique_ptr<char[]> CGameNode::CommentBlock(std::string_view comment) {
    const std::size_t length = comment.size();
    std::unique_ptr<char[]> text = std::make_unique_for_overwrite<char[]>(sizeof length + length);
    std::memcpy(text.get(), &length, sizeof length);
    std::memcpy(text.get() + sizeof length, comment.data(), length);
    return text;
}

void CGameNode::SetComment(const std::string& comment) {
    if (comment.empty()) {
        m_pComment.reset();
        return;
    }
    m_pComment = CommentBlock(comment);
}

int CGameNode::GetChildCount() const {
    int count = 0;
    for (auto position = GetFirstChildPosition(); position != nullptr; GetNextChild(position)) ++count;
    return count;
}

CGameNode* CGameNode::GetVariationAnchor() {
    CGameNode* remembered = this;
    for (CGameNode* p = m_pParent; p != nullptr; p = p->m_pParent) {
        if (!p->GetMove().IsNull()) return p;
        remembered = p;
    }
    return remembered;
}

void CGameNode::CollectChildMoves(CMoveFrame& frame) const {
    const CGameNode* last = m_pLastChild;
    if (last == nullptr) return;
    const CGameNode* child = last;
    do {
        child = child->m_pNextSibling;
        const CGameNode* mover = child->GetMoveNode();
        if (mover != nullptr && !mover->GetMove().IsNull()) frame.Add(mover->GetMove());
    } while (child != last);
}

CGameNode* CGameNode::FindChild(Move move) const {
    CGameNode* const last = m_pLastChild;
    if (last == nullptr) return nullptr;
    CGameNode* child = last;
    do {
        child = child->m_pNextSibling;
        CGameNode* candidate = child->GetMoveNode();
        if (candidate != nullptr && candidate->GetMove() == move) return candidate;
    } while (child != last);
    return nullptr;
}
