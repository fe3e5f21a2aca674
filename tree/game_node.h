// CGameNode: one node of a game tree.
//
// A node holds the move that leads to it (0 for the root and for variation
// containers), the last annotation glyph and the first comment read at it
// (the comment right after its move: where engines write their scores), and
// its children in the order they were added. The first child is the main
// continuation; every further child is an alternative to it, usually a
// move-less container whose only child is the alternative's first move.
//
// Children are owned: a node deletes its whole subtree when it is destroyed or
// when DeleteChildren is called. Deletion walks the tree with the parent links
// instead of recursing, so a line of any length, nested to any depth, is freed
// in constant stack space.
//
// The children form an intrusive singly linked chain (first child, next
// sibling) with a last-child link for O(1) appending. A node costs a few
// pointers; the comment, which most nodes never get, is kept on the heap only
// when it is not empty. Every node but a root is made in a CNodePool, which
// the reader of a file keeps for all its games.
#pragma once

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
    explicit CGameNode(Move move) : m_move(move) {}
    // A node being deleted by DeleteChildren has no children left.
    ~CGameNode() {
        if (m_pFirstChild != nullptr) DeleteChildren();
    }

    // A node for AddChild, made in the pool's storage; `delete` frees it into
    // that pool, which must outlive it.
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

    Move GetMove() const { return m_move; }
    int GetNag() const { return m_nNag; }
    void SetNag(int nag) { m_nNag = nag; }
    std::string GetComment() const { return m_pComment ? *m_pComment : std::string(); }
    // The same text without a copy, valid while the node keeps it.
    std::string_view GetCommentView() const { return m_pComment ? std::string_view(*m_pComment) : std::string_view(); }
    // Replaces the comment; an empty one leaves the node without a comment.
    void SetComment(const std::string& comment);
    void ClearComment() { m_pComment.reset(); }
    // A comment read at the node: kept when it is the first one, an empty
    // one too, and dropped when the node has one already.
    void AddComment(std::string_view comment) {
        if (!m_pComment) m_pComment = std::make_unique<std::string>(comment);
    }
    CGameNode* GetParent() const { return m_pParent; }
    // Whether the node's move gives check, as the reader found it when it
    // made the move (it makes every move but the last of each line of play);
    // kUnknown where it did not.
    CheckFacts::Known GetGivesCheck() const { return m_givesCheck; }
    void SetGivesCheck(CheckFacts::Known givesCheck) { m_givesCheck = givesCheck; }

    // Move-less children (containers) count too.
    int GetChildCount() const { return m_nChildCount; }
    CGameNode* GetFirstChild() const { return m_pFirstChild; }
    CChildPosition GetFirstChildPosition() const { return CChildPosition(m_pFirstChild); }
    // Returns the child at `position` (which must not be null) and advances it.
    CGameNode* GetNextChild(CChildPosition& position) const;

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
    // Frees the block when the constructor throws.
    static void operator delete(void* block, CNodePool& pool) { pool.Release(block); }

    CNodePool* m_pPool = nullptr;  // where the node's storage came from; null for a root
    CGameNode* m_pParent = nullptr;
    CGameNode* m_pFirstChild = nullptr;
    CGameNode* m_pLastChild = nullptr;
    CGameNode* m_pNextSibling = nullptr;
    std::unique_ptr<std::string> m_pComment;  // null when the node has no comment
    Move m_move;
    int m_nNag = 0;
    int m_nChildCount = 0;
    CheckFacts::Known m_givesCheck = CheckFacts::kUnknown;
};
