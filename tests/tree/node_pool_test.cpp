// Nodes made in a pool: destroyed by the tree's own deletion, their blocks
// taken back all at once by the pool's Reset and reused by the next tree.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tree/game_node.h"
#include "tree/node_pool.h"

namespace {

// A main line of `length` moves, a comment on every tenth node, a variation
// at every hundredth; `made` gets every node.
void Grow(CGameNode& root, CNodePool& pool, int length, std::set<CGameNode*>& made) {
    CGameNode* node = &root;
    for (int i = 1; i <= length; ++i) {
        CGameNode* child = CGameNode::Create(pool, Move(static_cast<uint32_t>(i)), 0,
                                             i % 10 == 0 ? "comment " + std::to_string(i) : std::string());
        node->AddChild(child);
        made.insert(child);
        if (i % 100 == 0) {
            CGameNode* container = CGameNode::Create(pool, Move(0), 0, std::string());
            node->AddChild(container);
            CGameNode* alternative = CGameNode::Create(pool, Move(7), 0, "in a variation");
            container->AddChild(alternative);
            made.insert(container);
            made.insert(alternative);
        }
        node = child;
    }
}

TEST(NodePoolTest, TreesAreFreedAndTheBlocksReused) {
    CNodePool pool(sizeof(CGameNode));
    std::set<CGameNode*> first, second;
    {
        CGameNode root;
        Grow(root, pool, 5000, first);
        EXPECT_EQ(first.size(), 5100u);
        root.DeleteChildren();
        pool.Reset();
        Grow(root, pool, 5000, second);
    }
    // The second tree lives in the blocks of the first.
    EXPECT_EQ(first, second);
}

TEST(NodePoolTest, BlocksAreAlignedDistinctAndHandedOutAgainInOrder) {
    for (const std::size_t size : {std::size_t{1}, sizeof(CGameNode), std::size_t{13}}) {
        SCOPED_TRACE(size);
        CNodePool pool(size);
        EXPECT_GE(pool.BlockSize(), size);
        std::vector<void*> blocks;
        for (int i = 0; i < 3000; ++i) {
            void* block = pool.Allocate();
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(CGameNode), 0u);
            blocks.push_back(block);
        }
        EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
        for (bool cleared : {false, true}) {
            if (cleared)
                pool.Clear();
            else
                pool.Reset();
            std::vector<void*> again;
            for (int i = 0; i < 3000; ++i) again.push_back(pool.Allocate());
            // After a Reset the same blocks come again; after a Clear new ones.
            if (!cleared) {
                EXPECT_EQ(again, blocks);
            }
            blocks = again;
        }
    }
}

}  // namespace
