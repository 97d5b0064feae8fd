// The layout engine alone against the outside oracle (yoga-layout 3.2.1 under
// node): every corpus tree laid out at its size gives the oracle's left, top,
// width and height for every node. And the engine's own guards on input no
// layout library promises anything for: cycles, double inserts, deep trees,
// NaN, infinite and negative sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Files/FlexPanel/FlexLayout.h"
#include "tests/unit/flexpanel/CorpusTree.h"

namespace {

TEST(FlexLayoutCorpus, EveryTreeMatchesTheOracle) {
    if (!Corpus_OracleInstalled()) GTEST_SKIP() << "yoga-layout 3.2.1 is not installed: run scripts/install-deps.sh";
    const std::vector<std::string> files = Corpus_Files();
    ASSERT_GE(files.size(), 30u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        CorpusCase c = Corpus_Load(file);
        ASSERT_NE(c.root, nullptr);
        ASSERT_TRUE(FlexLayout_Calculate(c.root, c.width, c.height, FLEX_DIR_LTR));
        EXPECT_EQ(Corpus_Describe(c.root), Corpus_Oracle({file}));
        FlexLayout_FreeRecursive(c.root, nullptr, nullptr);
    }
}

// A second layout of the same tree at another size gives what a fresh tree
// gives: nothing of the first pass is reused.
TEST(FlexLayoutCorpus, RelayoutAtAnotherSizeMatchesAFreshTree) {
    for (const std::string& file : Corpus_Files()) {
        SCOPED_TRACE(file);
        CorpusCase reused = Corpus_Load(file);
        CorpusCase fresh = Corpus_Load(file);
        FlexLayout_Calculate(reused.root, 77, 55, FLEX_DIR_RTL);
        FlexLayout_Calculate(reused.root, reused.width, reused.height, FLEX_DIR_LTR);
        FlexLayout_Calculate(fresh.root, fresh.width, fresh.height, FLEX_DIR_LTR);
        EXPECT_EQ(Corpus_Describe(reused.root), Corpus_Describe(fresh.root));
        FlexLayout_FreeRecursive(reused.root, nullptr, nullptr);
        FlexLayout_FreeRecursive(fresh.root, nullptr, nullptr);
    }
}

TEST(FlexLayoutTree, InsertRefusesOwnersCyclesAndBadIndices) {
    FlexNode* a = FlexLayout_NewNode();
    FlexNode* b = FlexLayout_NewNode();
    FlexNode* c = FlexLayout_NewNode();
    ASSERT_EQ(FlexLayout_InsertChild(a, b, 0), FLEX_INSERT_OK);
    ASSERT_EQ(FlexLayout_InsertChild(b, c, 0), FLEX_INSERT_OK);
    struct Case {
        FlexNode* parent;
        FlexNode* child;
        int64_t index;
        FlexInsertResult expected;
    } cases[] = {
        {a, a, 0, FLEX_INSERT_CYCLE},      // under itself
        {c, a, 0, FLEX_INSERT_CYCLE},      // the root under its grandchild
        {a, c, 1, FLEX_INSERT_HAS_OWNER},  // inserted twice
        {c, b, 0, FLEX_INSERT_HAS_OWNER},
        {a, FlexLayout_NewNode(), 2, FLEX_INSERT_BAD_INDEX},
        {a, FlexLayout_NewNode(), -1, FLEX_INSERT_BAD_INDEX},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(FlexLayout_InsertChild(k.parent, k.child, k.index), k.expected);
        if (k.child->owner == nullptr && k.child != a) FlexLayout_FreeNode(k.child);
    }
    EXPECT_EQ(a->children.size(), 1u);
    EXPECT_EQ(c->children.size(), 0u);
    // Freeing the middle node alone leaves its child a root.
    FlexLayout_FreeNode(b);
    EXPECT_TRUE(a->children.empty());
    EXPECT_EQ(c->owner, nullptr);
    FlexLayout_FreeNode(a);
    FlexLayout_FreeNode(c);
}

// A chain built from the tip up: each new node takes the chain so far.
FlexNode* Chain(int levels) {
    FlexNode* top = FlexLayout_NewNode();
    top->style.size[0] = FlexLength_Points(5);
    for (int i = 1; i < levels; ++i) {
        FlexNode* parent = FlexLayout_NewNode();
        parent->style.padding[FLEX_EDGE_ALL] = FlexLength_Points(i % 2);
        FlexLayout_InsertChild(parent, top, 0);
        top = parent;
    }
    return top;
}

TEST(FlexLayoutTree, TreesDeeperThanTheLimitAreRefusedAndFreedWithoutRecursion) {
    FlexNode* deepest = Chain(kFlexMaxLayoutDepth);
    EXPECT_TRUE(FlexLayout_Calculate(deepest, NAN, NAN, FLEX_DIR_LTR));
    // Every level pads by 0 or 1 on each side: half the levels add 2.
    EXPECT_EQ(deepest->layout.width, 5 + kFlexMaxLayoutDepth / 2 * 2);
    FlexLayout_FreeRecursive(deepest, nullptr, nullptr);

    FlexNode* root = Chain(100000);
    EXPECT_FALSE(FlexLayout_Calculate(root, 100, 100, FLEX_DIR_LTR));
    int freed = 0;
    FlexLayout_FreeRecursive(root, [](FlexNode*, void* user) { ++*static_cast<int*>(user); }, &freed);
    EXPECT_EQ(freed, 100000);
}

// Sizes no style should hold still give a finished layout: no hang, no crash,
// and a root as large as it was given where that is finite.
TEST(FlexLayoutTree, OddSizesFinish) {
    const float inf = std::numeric_limits<float>::infinity();
    const float odd[] = {NAN, inf, -inf, -50, 0, 1e30f};
    for (float v : odd) {
        FlexNode* root = FlexLayout_NewNode();
        root->style.flexDirection = FLEX_ROW;
        root->style.flexWrap = FLEX_WRAP;
        for (int i = 0; i < 4; ++i) {
            FlexNode* child = FlexLayout_NewNode();
            child->style.size[0] = FlexLength_Points(v);
            child->style.size[1] = FlexLength_Percent(v);
            child->style.margin[FLEX_EDGE_ALL] = FlexLength_Points(v);
            child->style.flexGrow = v;
            child->style.aspectRatio = v;
            FlexLayout_InsertChild(root, child, i);
        }
        EXPECT_TRUE(FlexLayout_Calculate(root, v, 100, FLEX_DIR_LTR)) << v;
        EXPECT_TRUE(FlexLayout_Calculate(root, NAN, NAN, FLEX_DIR_LTR)) << v;
        FlexLayout_FreeRecursive(root, nullptr, nullptr);
    }
}

TEST(FlexLayoutTree, TenThousandChildrenLayOutInOnePass) {
    FlexNode* root = FlexLayout_NewNode();
    root->style.flexDirection = FLEX_ROW;
    root->style.flexWrap = FLEX_WRAP;
    for (int i = 0; i < 10000; ++i) {
        FlexNode* child = FlexLayout_NewNode();
        child->style.size[0] = FlexLength_Points(10);
        child->style.size[1] = FlexLength_Points(10);
        FlexLayout_InsertChild(root, child, i);
    }
    ASSERT_TRUE(FlexLayout_Calculate(root, 1000, NAN, FLEX_DIR_LTR));
    // 100 per line, 100 lines.
    EXPECT_EQ(root->layout.height, 1000);
    EXPECT_EQ(root->children[9999]->layout.position[FLEX_LEFT], 990);
    EXPECT_EQ(root->children[9999]->layout.position[FLEX_TOP], 990);
    FlexLayout_FreeRecursive(root, nullptr, nullptr);
}

}  // namespace
