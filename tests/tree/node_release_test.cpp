// Releasing game trees: every node is freed exactly once, and trees a million
// levels deep are freed without exhausting the stack.
//
// The replaced global allocation functions count live allocations for the
// whole test program, so a test can tell that a tree released everything it
// had taken. Every node holds a comment, one allocation of its own, which
// goes when the node is destroyed: a node never destroyed leaves the count
// above where it began, one destroyed twice drives it below.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <ostream>
#include <string>

#include "tree/game_node.h"
#include "tree/node_pool.h"

namespace {
long long g_nLiveAllocations = 0;

void* CountedAllocate(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    ++g_nLiveAllocations;
    return p;
}

void CountedFree(void* p) {
    if (p == nullptr) return;
    --g_nLiveAllocations;
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }

namespace {

constexpr int kDeepLevels = 1000000;

// A short comment: one allocation, the comment's block.
CGameNode* AddMove(CNodePool& pool, CGameNode& parent, Move move) {
    CGameNode* child = CGameNode::Create(pool, move, 0, "c");
    parent.AddChild(child);
    return child;
}

// Each level hangs `leavesBefore` move-node leaves, then the node that carries
// the line on (a move node or a container), then `leavesAfter` leaves.
struct DeepShape {
    const char* name;
    bool throughContainers;
    int leavesBefore;
    int leavesAfter;
};

long long BuildDeep(CNodePool& pool, CGameNode& root, const DeepShape& shape) {
    long long nodes = 0;
    CGameNode* node = &root;
    for (int level = 0; level < kDeepLevels; ++level) {
        const Move move(static_cast<uint32_t>(level % 4000 + 1));
        for (int i = 0; i < shape.leavesBefore; ++i) AddMove(pool, *node, move);
        CGameNode* next = AddMove(pool, *node, shape.throughContainers ? Move(0) : move);
        for (int i = 0; i < shape.leavesAfter; ++i) AddMove(pool, *node, move);
        nodes += 1 + shape.leavesBefore + shape.leavesAfter;
        node = next;
    }
    return nodes;
}

void PrintTo(const DeepShape& shape, std::ostream* out) { *out << shape.name; }

class DeepTreeTest : public ::testing::TestWithParam<DeepShape> {};

TEST_P(DeepTreeTest, DestructorFreesEveryNode) {
    const long long before = g_nLiveAllocations;
    {
        CNodePool pool(sizeof(CGameNode));
        CGameNode root;
        const long long nodes = BuildDeep(pool, root, GetParam());
        ASSERT_GE(g_nLiveAllocations - before, nodes);
    }
    EXPECT_EQ(g_nLiveAllocations, before);
}

TEST_P(DeepTreeTest, DeleteChildrenFreesEveryNodeBelow) {
    const long long before = g_nLiveAllocations;
    CNodePool pool(sizeof(CGameNode));
    CGameNode root;
    const long long nodes = BuildDeep(pool, root, GetParam());
    // What is not the nodes' comments is the pool's storage, which stays.
    const long long poolAllocations = g_nLiveAllocations - before - nodes;
    root.DeleteChildren();
    EXPECT_EQ(g_nLiveAllocations, before + poolAllocations);
    EXPECT_EQ(root.GetChildCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepTreeTest,
                         ::testing::Values(DeepShape{"MainLine", false, 0, 0},
                                           DeepShape{"NestedEmptyVariations", true, 0, 0},
                                           DeepShape{"VariationInsideVariation", true, 1, 0},
                                           DeepShape{"MainLineWithAlternatives", false, 0, 1}),
                         [](const ::testing::TestParamInfo<DeepShape>& info) { return std::string(info.param.name); });

// A game-like tree: a main line of 400 moves, each with a variation of ten
// moves that holds a sub-variation, an empty variation, glyphs and comments.
TEST(NodeReleaseTest, AnnotatedGameWithNestedVariationsIsFreedOnce) {
    const long long before = g_nLiveAllocations;
    {
        CNodePool pool(sizeof(CGameNode));
        CGameNode root;
        CGameNode* main = &root;
        for (int ply = 1; ply <= 400; ++ply) {
            CGameNode* anchor = main;
            main = AddMove(pool, *anchor, Move(static_cast<uint32_t>(ply)));
            main->SetComment("a comment long enough not to fit inside a string object");
            main->SetNag(ply % 7);
            CGameNode* line = AddMove(pool, *anchor, Move(0));
            for (int i = 0; i < 10; ++i) {
                CGameNode* at = line;
                line = AddMove(pool, *at, Move(static_cast<uint32_t>(1000 + i)));
                if (i == 5) AddMove(pool, *AddMove(pool, *at, Move(0)), Move(2000u));
            }
            AddMove(pool, *anchor, Move(0));
        }
    }
    EXPECT_EQ(g_nLiveAllocations, before);
}

}  // namespace
