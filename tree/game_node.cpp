#include "tree/game_node.h"

#include <cassert>

CGameNode::CGameNode(Move move, int nag, const std::string& comment) : m_move(move), m_nNag(nag) {
    SetComment(comment);
}

CGameNode* CGameNode::Create(CNodePool& pool, Move move, int nag, const std::string& comment) {
    CGameNode* node = new (pool) CGameNode(move, nag, comment);
    node->m_pPool = &pool;
    return node;
}

CGameNode* CGameNode::Create(CNodePool& pool, Move move) {
    CGameNode* node = new (pool) CGameNode(move);
    node->m_pPool = &pool;
    return node;
}

// A root is never deleted: it lives in the game record that holds the tree.
void CGameNode::operator delete(CGameNode* node, std::destroying_delete_t) {
    CNodePool* pool = node->m_pPool;
    assert(pool != nullptr);
    node->~CGameNode();
    pool->Release(node);
}

// Depth first without recursion: unlink the current node's first child and
// step down into it; a node left without children is freed and the walk goes
// back up through its parent link. Every node is out of its parent's list, and
// has no children left, when it is deleted, so its own destructor does nothing
// but release the comment.
void CGameNode::DeleteChildren() {
    CGameNode* node = this;
    for (;;) {
        CGameNode* child = node->m_pFirstChild;
        if (child != nullptr) {
            node->m_pFirstChild = child->m_pNextSibling;
            if (node->m_pFirstChild == nullptr) node->m_pLastChild = nullptr;
            --node->m_nChildCount;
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
    child->m_pNextSibling = nullptr;
    if (m_pLastChild == nullptr)
        m_pFirstChild = child;
    else
        m_pLastChild->m_pNextSibling = child;
    m_pLastChild = child;
    ++m_nChildCount;
}

void CGameNode::SetComment(const std::string& comment) {
    if (comment.empty())
        m_pComment.reset();
    else if (m_pComment)
        *m_pComment = comment;
    else
        m_pComment = std::make_unique<std::string>(comment);
}

CGameNode* CGameNode::GetNextChild(CChildPosition& position) const {
    assert(position.m_pNode != nullptr);
    CGameNode* child = position.m_pNode;
    position.m_pNode = child->m_pNextSibling;
    return child;
}

CGameNode* CGameNode::GetVariationAnchor() {
    CGameNode* remembered = this;
    for (CGameNode* p = m_pParent; p != nullptr; p = p->m_pParent) {
        if (!p->m_move.IsNull()) return p;
        remembered = p;
    }
    return remembered;
}

void CGameNode::CollectChildMoves(CMoveFrame& frame) const {
    for (const CGameNode* child = m_pFirstChild; child != nullptr; child = child->m_pNextSibling) {
        Move move = child->m_move;
        if (move.IsNull() && child->m_pFirstChild != nullptr) move = child->m_pFirstChild->m_move;
        if (!move.IsNull()) frame.Add(move);
    }
}

CGameNode* CGameNode::FindChild(Move move) const {
    for (CGameNode* child = m_pFirstChild; child != nullptr; child = child->m_pNextSibling) {
        CGameNode* candidate = child;
        if (candidate->m_move.IsNull()) {
            if (candidate->m_pFirstChild == nullptr) continue;
            candidate = candidate->m_pFirstChild;
        }
        if (candidate->m_move == move) return candidate;
    }
    return nullptr;
}
