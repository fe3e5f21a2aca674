// Structure and reading operations of CGameNode.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tree/game_node.h"

namespace {

// Squares count from a1 = 0 along each rank: 12 is 8*1 + 4, e2, and 28 is 8*3 + 4, e4. In the same
// way Nf3 goes from 6 (g1) to 21 (f3).
const Move kE4 = Move::Make(12, 28, 1);
const Move kD4 = Move::Make(11, 27, 1);
const Move kE5 = Move::Make(52, 36, 1);
const Move kC5 = Move::Make(50, 34, 1);
const Move kNf3 = Move::Make(6, 21, 2);
const Move kNc3 = Move::Make(1, 18, 2);

// The nodes of all the trees of these tests; it outlives them.
CNodePool& Pool() {
    // Made on the first call, so no test depends on initialization order. The block size is that
    // of a CGameNode, and nothing here resets the pool, so nodes of one test never share a block
    // with those of a later one.
    static CNodePool pool(sizeof(CGameNode));
    return pool;
}

// The child starts with glyph 0 and an empty comment and goes behind the children already there.
// The returned pointer is only for further building and checks; no test deletes through it.
CGameNode* AddMove(CGameNode& parent, Move move) {
    CGameNode* child = CGameNode::Create(Pool(), move, 0, std::string());
    parent.AddChild(child);
    return child;
}

// A variation is a node with the null move whose children are the variation's moves. That is why a
// real move in these tests must never have code 0.
CGameNode* AddContainer(CGameNode& parent) { return AddMove(parent, Move(0)); }

// The frame is built on the list, so the list is declared first and outlives it. The moves are
// copied out before both go.
std::vector<Move> Collect(const CGameNode& node) {
    CMoveList list(256, 2);
    CMoveFrame frame(list, 0);
    node.CollectChildMoves(frame);
    std::vector<Move> moves;
    for (int i = 0; i < frame.GetCount(); ++i) moves.push_back(frame.GetAt(i));
    return moves;
}

// GetNextChild returns the child at the position and moves the position on, so the loop has no
// step of its own. Containers are listed as themselves here, while Collect gives the move below
// them.
std::vector<CGameNode*> Children(const CGameNode& node) {
    std::vector<CGameNode*> children;
    for (auto position = node.GetFirstChildPosition(); position != nullptr;)
        children.push_back(node.GetNextChild(position));
    return children;
}

TEST(GameNodeTest, DefaultNodeIsAnEmptyRoot) {
    CGameNode root;
    EXPECT_TRUE(root.GetMove().IsNull());
    EXPECT_EQ(root.GetNag(), 0);
    EXPECT_EQ(root.GetComment(), "");
    EXPECT_EQ(root.GetParent(), nullptr);
    EXPECT_EQ(root.GetChildCount(), 0);
    EXPECT_EQ(root.GetFirstChild(), nullptr);
    EXPECT_TRUE(root.GetFirstChildPosition() == nullptr);
    EXPECT_TRUE(Collect(root).empty());
    EXPECT_EQ(root.FindChild(kE4), nullptr);
    // Without a parent to climb to, the root is its own anchor; callers get a node, not null.
    EXPECT_EQ(root.GetVariationAnchor(), &root);
}

TEST(GameNodeTest, ConstructorKeepsMoveGlyphAndComment) {
    CGameNode node(kE4, 7, "a fine move");
    EXPECT_EQ(node.GetMove(), kE4);
    EXPECT_EQ(node.GetNag(), 7);
    EXPECT_EQ(node.GetComment(), "a fine move");
    EXPECT_EQ(node.GetParent(), nullptr);
    EXPECT_EQ(node.GetChildCount(), 0);
}

TEST(GameNodeTest, ChildrenKeepTheOrderOfAddingAndTheHandleEndsNull) {
    CGameNode root;
    CGameNode* a = AddMove(root, kE4);
    CGameNode* b = AddContainer(root);
    CGameNode* c = AddMove(root, kE4);  // an equal move is not merged
    EXPECT_EQ(root.GetChildCount(), 3);
    EXPECT_EQ(root.GetFirstChild(), a);
    EXPECT_EQ(Children(root), (std::vector<CGameNode*>{a, b, c}));
    for (CGameNode* child : {a, b, c}) EXPECT_EQ(child->GetParent(), &root);

    // Two calls step over a and b, which leaves the position on c. Only the call that returns the
    // last child makes it null, so the check before that call must still find it set.
    auto position = root.GetFirstChildPosition();
    root.GetNextChild(position);
    root.GetNextChild(position);
    ASSERT_TRUE(position != nullptr);
    EXPECT_EQ(root.GetNextChild(position), c);
    EXPECT_TRUE(position == nullptr);
}

TEST(GameNodeTest, GlyphAndCommentAreReplacedNotAccumulated) {
    CGameNode node(kE4, 0, std::string());
    node.SetNag(1);
    node.SetNag(4);
    node.SetComment("first");
    node.SetComment("second");
    EXPECT_EQ(node.GetNag(), 4);
    EXPECT_EQ(node.GetComment(), "second");
    // An empty text clears the comment through the setter, unlike AddComment below.
    node.SetComment("");
    EXPECT_EQ(node.GetComment(), "");
}

// The reader's comments: the first one read at a node stays, an empty one
// too.
TEST(GameNodeTest, AddCommentKeepsTheFirst) {
    // The empty text given to the constructor does not count as a first comment: the first
    // AddComment still takes effect.
    CGameNode node(kE4, 0, std::string());
    node.AddComment("+0.35/12 0.51s");
    node.AddComment("a later remark");
    EXPECT_EQ(node.GetCommentView(), "+0.35/12 0.51s");
    CGameNode blank(kE4, 0, std::string());
    // Emptiness cannot be the sign that no comment was read yet, or the later remark would take
    // the place of this one.
    blank.AddComment("");
    blank.AddComment("a later remark");
    EXPECT_EQ(blank.GetCommentView(), "");
}

// Children written as a list of items: a move name is a move node, "[...]" a
// container holding the items inside the brackets.
CGameNode* AddItems(CGameNode& parent, const std::string& text, std::size_t& i) {
    // Reads items from i up to a closing bracket or the end of the text, and leaves i on that
    // bracket for the caller to skip. The index is shared by all levels: in "e4 [d4]" the inner
    // call starts at 4, stops at 6, and the outer one goes on at 7. A name not in this map makes
    // at() throw.
    static const std::map<std::string, Move> kMoves = {
        {"e4", kE4}, {"d4", kD4}, {"e5", kE5}, {"c5", kC5}, {"Nf3", kNf3}};
    CGameNode* first = nullptr;
    while (i < text.size() && text[i] != ']') {
        CGameNode* added = nullptr;
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        if (text[i] == '[') {
            added = AddContainer(parent);
            ++i;
            AddItems(*added, text, i);
            ++i;  // ']'
        } else {
            const std::size_t end = text.find_first_of(" []", i);
            // With no delimiter left, end is npos and substr cuts the length to the rest of the
            // text; i is then set to the size so that the loop ends.
            added = AddMove(parent, kMoves.at(text.substr(i, end - i)));
            i = end == std::string::npos ? text.size() : end;
        }
        if (first == nullptr) first = added;
    }
    return first;
}

void BuildChildren(CGameNode& parent, const std::string& text) {
    std::size_t i = 0;
    AddItems(parent, text, i);
}

struct ChildMoveCase {
    const char* children;
    std::vector<Move> collected;
    Move sought;
    int foundChild;  // index of the child that holds the move (itself or below it), -1 for none
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ChildMoveCase.
void PrintTo(const ChildMoveCase& c, std::ostream* out) {
    *out << "children \"" << c.children << "\", sought " << c.sought.Code();
}

class ChildMoveTest : public ::testing::TestWithParam<ChildMoveCase> {};

TEST_P(ChildMoveTest, ContainersStandForTheirFirstChild) {
    const ChildMoveCase& c = GetParam();
    CGameNode root;
    BuildChildren(root, c.children);
    EXPECT_EQ(Collect(root), c.collected);

    // foundChild counts containers too, but FindChild must return the node with the move. For "Nf3
    // [d4] [] [e4]" child 3 is a container, so its first child, the e4 node, is expected.
    CGameNode* expected = nullptr;
    if (c.foundChild >= 0) {
        expected = Children(root).at(static_cast<std::size_t>(c.foundChild));
        if (expected->GetMove().IsNull()) expected = expected->GetFirstChild();
    }
    EXPECT_EQ(root.FindChild(c.sought), expected);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ChildMoveTest,
                         ::testing::Values(
                             // The d4 node below the container is found, not the container.
                             ChildMoveCase{"e4 [d4]", {kE4, kD4}, kD4, 1}, ChildMoveCase{"e4 [d4]", {kE4, kD4}, kE4, 0},
                             // The first match wins, even below a container.
                             ChildMoveCase{"[e4] e4", {kE4, kE4}, kE4, 0},
                             ChildMoveCase{"e4 d4 e4", {kE4, kD4, kE4}, kE4, 0},
                             // An empty variation counts as a child but holds no move.
                             ChildMoveCase{"[] e4", {kE4}, kE4, 1}, ChildMoveCase{"[]", {}, kE4, -1},
                             ChildMoveCase{"Nf3 [d4] [] [e4]", {kNf3, kD4, kE4}, kE4, 3},
                             // Only one level below a container is looked at, and only its first child.
                             ChildMoveCase{"[[e4]] e4", {kE4}, kE4, 1}, ChildMoveCase{"[[e4]]", {}, kE4, -1},
                             ChildMoveCase{"[d4 e4]", {kD4}, kE4, -1}, ChildMoveCase{"e4 [d4]", {kE4, kD4}, kC5, -1}));

TEST(GameNodeTest, ManyChildrenAreAllCollectedAfterWhatTheFrameAlreadyHeld) {
    CGameNode root;
    constexpr int kChildren = 600;  // beyond the 256 moves a frame starts with
    CGameNode* last = nullptr;
    // Starts at 1 because code 0 would make a container. Odd moves hang directly from the root and
    // even ones in a container each, so the root has 600 children either way.
    for (int i = 1; i <= kChildren; ++i) {
        // Every other alternative sits in a container.
        CGameNode& parent = i % 2 == 0 ? *AddContainer(root) : root;
        last = AddMove(parent, Move(static_cast<uint32_t>(i)));
    }
    ASSERT_EQ(root.GetChildCount(), kChildren);

    CMoveList list(256, 2);
    CMoveFrame frame(list, 0);
    // The marker takes index 0, so move i is expected at index i. It must also survive the growth
    // of the list from 256 to 601 entries.
    const Move marker(0xABCDu);
    frame.Add(marker);
    root.CollectChildMoves(frame);
    ASSERT_EQ(frame.GetCount(), kChildren + 1);
    EXPECT_EQ(frame.GetAt(0), marker);
    for (int i = 1; i <= kChildren; ++i) EXPECT_EQ(frame.GetAt(i).Code(), static_cast<uint32_t>(i));
    // Move 600 is even, so the search has to pass all the other children and look inside the last
    // container.
    EXPECT_EQ(root.FindChild(Move(static_cast<uint32_t>(kChildren))), last);
}

// 1. e4 e5 2. Nf3 with the variations (1. d4) and (1... c5 2. Nc3 (2. Nf3)),
// and a move below two nested containers at the root.
TEST(GameNodeTest, VariationAnchorIsTheNearestAncestorWithAMove) {
    CGameNode root;
    CGameNode* e4 = AddMove(root, kE4);
    CGameNode* e5 = AddMove(*e4, kE5);
    CGameNode* nf3 = AddMove(*e5, kNf3);
    CGameNode* firstMoveVariation = AddContainer(root);
    CGameNode* d4 = AddMove(*firstMoveVariation, kD4);
    // A variation hangs from the parent of the move it replaces: 1... c5 stands in for e5, so its
    // container is a child of e4 beside e5.
    CGameNode* replyVariation = AddContainer(*e4);
    CGameNode* c5 = AddMove(*replyVariation, kC5);
    CGameNode* nc3 = AddMove(*c5, kNc3);
    CGameNode* nested = AddContainer(*c5);
    CGameNode* nestedNf3 = AddMove(*nested, kNf3);
    CGameNode* outer = AddContainer(root);
    CGameNode* inner = AddContainer(*outer);
    CGameNode* deepD4 = AddMove(*inner, kD4);
    CGameNode detached(kE4, 0, std::string());

    // Each pair is a node and its expected anchor. The climb passes over containers, as from
    // deepD4 through inner and outer, and stops at the root although that has no move. A node
    // without a parent gives itself, even when it has a move, as detached does.
    const std::vector<std::pair<CGameNode*, CGameNode*>> cases = {
        {&root, &root},  {e4, &root},          {e5, e4},       {nf3, e5},       {firstMoveVariation, &root},
        {d4, &root},     {replyVariation, e4}, {c5, e4},       {nc3, c5},       {nested, c5},
        {nestedNf3, c5}, {outer, &root},       {inner, &root}, {deepD4, &root}, {&detached, &detached},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].first->GetVariationAnchor(), cases[i].second) << "case " << i;
}

TEST(GameNodeTest, DeleteChildrenKeepsTheNodeAndLetsItGrowAgain) {
    CGameNode root;
    CGameNode* e4 = AddMove(root, kE4);
    e4->SetNag(3);
    e4->SetComment("kept");
    // The inner call returns the new e5 node, so Nf3 goes below it. With the two containers e4
    // then has three children: a line, a filled variation and an empty one.
    AddMove(*AddMove(*e4, kE5), kNf3);
    AddMove(*AddContainer(*e4), kC5);
    AddContainer(*e4);

    e4->DeleteChildren();
    EXPECT_EQ(e4->GetChildCount(), 0);
    EXPECT_EQ(e4->GetFirstChild(), nullptr);
    EXPECT_TRUE(e4->GetFirstChildPosition() == nullptr);
    EXPECT_EQ(e4->GetMove(), kE4);
    EXPECT_EQ(e4->GetNag(), 3);
    EXPECT_EQ(e4->GetComment(), "kept");
    // The node must also stay linked in its own parent's list.
    EXPECT_EQ(Children(root), std::vector<CGameNode*>{e4});

    // Appending after the list was emptied must not reach a freed last child.
    CGameNode* c5 = AddMove(*e4, kC5);
    // The second append is needed as well: it links behind c5, which shows that the first one set
    // both ends of the emptied list.
    CGameNode* d4 = AddMove(*e4, kD4);
    EXPECT_EQ(Children(*e4), (std::vector<CGameNode*>{c5, d4}));
    EXPECT_EQ(Collect(*e4), (std::vector<Move>{kC5, kD4}));
}

}  // namespace
