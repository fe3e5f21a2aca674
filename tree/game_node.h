// CGameNode: one node of a game tree.
//
// A node holds the move that leads to it (0 for the root and for variation
// containers), the last annotation glyph and the first comment read at it
// (the comment right after its move: where engines write their scores), and
// its children in the order they were added. The first child is the main
// continuation; every further child is an alternative to it, usually a
// move-less container whose only child is the alternative's first move.
//
// Variation containers. A variation is a move-less child (its container)
// whose children are the variation: its first move first. It stands in the
// children of the node whose move it is an alternative to; a container
// without children is an empty variation "()". The root is move-less too but
// is no container (it has no parent). Who must know:
//  - the reader makes a container for each "(" (pgn/parser.cpp), hung from
//    GetVariationAnchor, which looks past containers for the move before;
//  - CollectChildMoves and FindChild look at a container's first move
//    (GetMoveNode);
//  - the export walk (app/export.cpp) enters a variation at its first move
//    (GetMoveNode), and walks a leading variation (the root's first child
//    a container) through its null move, deliberately;
//  - a container holds no comment or glyph of its own that means anything.
//
// Children are owned: a node deletes its whole subtree when it is destroyed or
// when DeleteChildren is called. Deletion walks the tree with the parent links
// instead of recursing, so a line of any length, nested to any depth, is freed
// in constant stack space.
//
// A node is five words: its parent, its last child, its next sibling, its
// comment, and the move with the glyph. Whether the move gives check, where
// the reader found it out, rides in the move's word above the move's code. The children form a ring, the last
// child's next sibling being the first child, so that the first child is
// one step from the parent and appending takes constant time. The comment,
// which most nodes never get, is kept on the heap only when it is not empty,
// in one allocation. Every node but a root is made in a CNodePool, which the
// reader of a file keeps for all its games: a tree costs its nodes, and the
// comments it holds.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "chess/move.h"
#include "chess/move_list.h"
#include "chess/position.h"
#include "tree/node_pool.h"

class CGameNode {
public:
    // Forward cursor over a node's children; null once past the last child.
    class CChildPosition {
    public:
        constexpr CChildPosition() = default;
        constexpr CChildPosition(std::nullptr_t) {}  // NOLINT: compares with nullptr
        friend constexpr bool operator==(CChildPosition, CChildPosition) = default;
        constexpr explicit operator bool() const { return m_pNode != nullptr; }

    private:
        friend class CGameNode;
        constexpr explicit CChildPosition(CGameNode* node) : m_pNode(node) {}
        CGameNode* m_pNode = nullptr;
    };

    // The root: no move, no glyph, no comment.
    CGameNode() = default;
    CGameNode(Move move, int nag, const std::string& comment);
    explicit CGameNode(Move move) : m_nMove(move.Code()) {}
    // A node being deleted by DeleteChildren has no children left.
    ~CGameNode() {
        if (m_pLastChild != nullptr) DeleteChildren();
    }

    // A node for AddChild, made in the pool's storage; `delete` destroys
    // it, and its block goes back to the pool with all others at the pool's
    // next Reset.
    static CGameNode* Create(CNodePool& pool, Move move, int nag, const std::string& comment);
    // The same with no glyph and no comment, as the reader makes every node.
    static CGameNode* Create(CNodePool& pool, Move move);
    static void operator delete(CGameNode* node, std::destroying_delete_t);
    CGameNode(const CGameNode&) = delete;
    CGameNode& operator=(const CGameNode&) = delete;

    // Deletes the whole subtree below this node, children first to last and
    // each child's subtree before the next child. The node keeps its own move,
    // glyph and comment.
    void DeleteChildren();

    // Takes ownership of a child made by Create and appends it after the last
    // child. Neither an earlier parent nor an equal move already present is
    // checked.
    void AddChild(CGameNode* child);

    Move GetMove() const { return Move(m_nMove & kMoveBits); }
    int GetNag() const { return m_nNag; }
    void SetNag(int nag) { m_nNag = nag; }
    std::string GetComment() const { return std::string(GetCommentView()); }
    // The same text without a copy, valid while the node keeps it.
    std::string_view GetCommentView() const;
    // Replaces the comment; an empty one leaves the node without a comment.
    void SetComment(const std::string& comment);
    void ClearComment() { m_pComment.reset(); }
    // A comment read at the node: kept when it is the first one, an empty
    // one too, and dropped when the node has one already.
    void AddComment(std::string_view comment) {
        if (!m_pComment) m_pComment = CommentBlock(comment);
    }
    CGameNode* GetParent() const { return m_pParent; }
    // Whether the node's move gives check, as the reader found it when it
    // made the move (it makes every move but the last of each line of play);
    // kUnknown where it did not.
    CheckFacts::Known GetGivesCheck() const { return static_cast<CheckFacts::Known>(m_nMove >> kCheckShift); }
    // Once: a move either gives check where it is played or does not.
    void SetGivesCheck(CheckFacts::Known givesCheck) { m_nMove |= static_cast<uint32_t>(givesCheck) << kCheckShift; }

    // Move-less children (containers) count too. Counted one by one.
    int GetChildCount() const;
    bool HasChildren() const { return m_pLastChild != nullptr; }
    CGameNode* GetFirstChild() const { return m_pLastChild == nullptr ? nullptr : m_pLastChild->m_pNextSibling; }
    CChildPosition GetFirstChildPosition() const { return CChildPosition(GetFirstChild()); }
    // Returns the child at `position` (which must not be null) and advances it.
    CGameNode* GetNextChild(CChildPosition& position) const {
        assert(position.m_pNode != nullptr);
        CGameNode* child = position.m_pNode;
        position.m_pNode = child == m_pLastChild ? nullptr : child->m_pNextSibling;
        return child;
    }

    // A variation container (see the top of this file).
    bool IsContainer() const { return GetMove().IsNull() && m_pParent != nullptr; }
    // The node whose move a child stands for among its siblings: the child
    // itself, or for a container its variation's first move; null for an
    // empty variation.
    CGameNode* GetMoveNode() { return GetMove().IsNull() ? GetFirstChild() : this; }
    const CGameNode* GetMoveNode() const { return GetMove().IsNull() ? GetFirstChild() : this; }

    // The node to which a variation opened at this node is attached: the
    // nearest ancestor with a move, else the topmost ancestor (the root), or
    // the node itself when it has no parent.
    CGameNode* GetVariationAnchor();

    // Appends one move per child, in child order; a container stands for its
    // first child, and a container without a move below it adds nothing.
    void CollectChildMoves(CMoveFrame& frame) const;

    // The first child holding `move`, looking one level below containers;
    // null when there is none.
    CGameNode* FindChild(Move move) const;

private:
    static void* operator new(std::size_t, CNodePool& pool) { return pool.Allocate(); }
    // When the constructor throws, the block is left to the pool's Reset.
    static void operator delete(void*, CNodePool&) {}

    // The comment's storage: its length, then its bytes.
    static std::unique_ptr<char[]> CommentBlock(std::string_view comment);

    CGameNode* m_pParent = nullptr;
    CGameNode* m_pLastChild = nullptr;    // null when there are none; its next sibling is the first
    CGameNode* m_pNextSibling = nullptr;  // in the parent's ring: after the last child, the first
    // The comment's length (a std::size_t) and then its bytes; null when
    // the node has no comment.
    std::unique_ptr<char[]> m_pComment;
    // The move's code (bits 0-22, see Move) and what is known of its check
    // (a CheckFacts::Known, bits 24-25).
    static constexpr uint32_t kMoveBits = (1u << 23) - 1;
    static constexpr int kCheckShift = 24;
    uint32_t m_nMove = 0;
    int m_nNag = 0;
};
