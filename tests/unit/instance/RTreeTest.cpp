// The R-tree: splits and their tie rules, removal with dissolved leaves and
// a shrinking root, rectangle and line searches with their edge rules, and
// a long random run checked against a plain scan.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "Files/Instance/RTree.h"

namespace {

using Tree = RTree<intptr_t, float, float, 6, 2>;
using Rect = Tree::Rect;

// The context must point to a std::set<intptr_t>. Returning true keeps the search going, so every
// match is gathered; the set would merge an entry reported twice.
bool Collect(intptr_t data, void* context) {
    static_cast<std::set<intptr_t>*>(context)->insert(data);
    return true;
}

std::set<intptr_t> Search(const Tree& tree, Rect r) {
    std::set<intptr_t> found;
    int32_t count = 0;
    tree.Search(tree.m_root, r, &count, Collect, &found);
    return found;
}

// w and h are signed extents from the start, not an end point: 0, 40, 15, -40 runs from (0, 40) up
// to (15, 0).
std::set<intptr_t> SearchLine(const Tree& tree, float x0, float y0, float w, float h) {
    std::set<intptr_t> found;
    int32_t count = 0;
    tree.SearchLine(tree.m_root, x0, y0, w, h, &count, Collect, &found);
    return found;
}

// Every node but the root keeps two branches; every branch covers its child.
void CheckInvariants(const Tree::Node* node, bool isRoot, int32_t* leaves) {
    if (!isRoot) {
        EXPECT_GE(node->count, 2);
    }
    // Level 0 is a leaf, whose branches hold data instead of children, so the recursion has to end
    // before it reads branch[i].child.
    if (node->level == 0) {
        *leaves += node->count;
        return;
    }
    for (int32_t i = 0; i < node->count; ++i) {
        const Tree::Node* child = node->branch[i].child;
        // Dropping exactly one level per step keeps all leaves at the same depth.
        EXPECT_EQ(child->level, node->level - 1);
        Rect cover = Tree::NodeCover(child);
        const Rect& r = node->branch[i].rect;
        // Containment is enough: a branch rectangle may be larger than its child's cover, but a
        // smaller one could make a search pass over entries below it.
        EXPECT_TRUE(r.minX <= cover.minX && r.minY <= cover.minY && r.maxX >= cover.maxX && r.maxY >= cover.maxY);
        CheckInvariants(child, false, leaves);
    }
}

class RTreeTest : public ::testing::Test {
protected:
    void SetUp() override { tree.Init(16); }
    // The root goes in by address because a split puts a new node in its place.
    void Insert(intptr_t id, Rect r) { tree.Insert(r, id, &tree.m_root, 0); }
    Tree tree;
};

TEST_F(RTreeTest, SeventhEntrySplitsTheRoot) {
    // Six boxes, 5 wide with gaps of 5, fill a single node to its maximum of 6.
    for (intptr_t k = 0; k < 6; ++k) Insert(k, {k * 10.0f, 0, k * 10.0f + 5, 5});
    EXPECT_EQ(tree.m_root->level, 0);
    EXPECT_TRUE(tree.Insert({60, 0, 65, 5}, 6, &tree.m_root, 0)) << "the root split";
    ASSERT_EQ(tree.m_root->level, 1);
    ASSERT_EQ(tree.m_root->count, 2);
    const Tree::Node* a = tree.m_root->branch[0].child;
    const Tree::Node* b = tree.m_root->branch[1].child;
    EXPECT_GE(a->count, 2);
    EXPECT_GE(b->count, 2);
    EXPECT_EQ(a->count + b->count, 7);
    // The seeds are the pair that wastes most: the two ends of the row.
    EXPECT_EQ(a->branch[0].data, 0);
    // By area, boxes 0 and 6 share a cover of 65 x 5 = 325 and fill only 50 of it, while two
    // neighbours cover 75 and waste 25.
    EXPECT_EQ(b->branch[b->count - 1].data, 6);
}

TEST_F(RTreeTest, RemovingDissolvesLeavesAndShrinksTheRoot) {
    for (intptr_t k = 0; k < 7; ++k) Insert(k, {k * 10.0f, 0, k * 10.0f + 5, 5});
    ASSERT_EQ(tree.m_root->level, 1);
    // Remove returns true when nothing was removed and false on success, the reverse of what a
    // caller might expect.
    EXPECT_TRUE(tree.Remove({0, 0, 1, 1}, 99, &tree.m_root)) << "missing data: not found";
    // Remove from the right until a leaf would keep one entry.
    for (intptr_t k = 6; k >= 2; --k) EXPECT_FALSE(tree.Remove({k * 10.0f, 0, k * 10.0f + 5, 5}, k, &tree.m_root));
    EXPECT_EQ(tree.m_root->level, 0) << "a root left with one branch gives way to its child";
    EXPECT_EQ(Search(tree, {-100, -100, 100, 100}), (std::set<intptr_t>{0, 1}));
    // This relies on the root being a leaf by now: entry 0 lies at 0..5, far from the rectangle
    // passed, and is still removed.
    EXPECT_FALSE(tree.Remove({100, 100, 101, 101}, 0, &tree.m_root)) << "a leaf compares data, not rectangles";
}

TEST_F(RTreeTest, EdgeRules) {
    Insert(1, {10, 10, 20, 20});
    struct Case {
        Rect query;
        bool found;
    };
    // Rectangle edges are inclusive: a query starting at 20 meets the entry, one starting at
    // 20.001 does not.
    const Case rects[] = {
        {{20, 20, 30, 30}, true},   // touching corner
        {{0, 0, 10, 10}, true},
        {{20.001f, 10, 30, 20}, false},
        {{0, 0, 9.99f, 30}, false},
    };
    for (const Case& c : rects) EXPECT_EQ(Search(tree, c.query).count(1), c.found ? 1u : 0u) << c.query.minX;

    struct Line {
        float x0, y0, w, h;
        bool found;
    };
    // Lines reach further than rectangles on the far sides: y = 20.9 still hits and 21 misses. For
    // the rising line from (0, 40), y at x = 10 is 40 - 40 * 10 / 15 = 13.3, inside 10..20; the
    // one from (0, 30) is already at y = 5 there.
    const Line lines[] = {
        {15, 0, 0, 30, true},     // vertical through the columns
        {20, 0, 0, 30, true},     // on the right edge
        {21, 0, 0, 30, false},
        {0, 15, 40, 0, true},
        {0, 20.9f, 40, 0, true},
        {0, 21, 40, 0, false},
        {0, 0, 40, 40, true},     // diagonal through
        {0, 40, 15, -40, true},   // enters through the left edge, going up
        {0, 30, 12, -30, false},  // passes above the top-left corner
        {0, 25, 5, -25, false},   // stops before the left column
        {25, 0, 10, 40, false},
    };
    for (const Line& l : lines) EXPECT_EQ(SearchLine(tree, l.x0, l.y0, l.w, l.h).count(1), l.found ? 1u : 0u) << l.x0 << "," << l.y0;
}

TEST_F(RTreeTest, ACallbackStopsTheSearch) {
    // Twenty equal rectangles overflow one node, so the callback's false has to end the search
    // across several leaves, not just within one.
    for (intptr_t k = 0; k < 20; ++k) Insert(k, {0, 0, 10, 10});
    int32_t visits = 0;
    int32_t count = 0;
    auto stopAtFirst = [](intptr_t, void* context) {
        ++*static_cast<int32_t*>(context);
        return false;
    };
    EXPECT_FALSE(tree.Search(tree.m_root, {0, 0, 1, 1}, &count, stopAtFirst, &visits));
    EXPECT_EQ(visits, 1);
    count = 0;
    EXPECT_TRUE(tree.Search(tree.m_root, {0, 0, 1, 1}, &count, nullptr, nullptr)) << "without a callback only counts";
    EXPECT_EQ(count, 20);
}

TEST_F(RTreeTest, RandomInsertsAndRemovesMatchAScan) {
    // The fixed seed makes a failing run repeatable with the same standard library.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(0, 1000), size(0, 40);
    std::vector<Rect> rects(600);
    std::vector<bool> present(rects.size(), false);
    for (int round = 0; round < 4000; ++round) {
        // Each round toggles one slot, and k serves as both slot index and stored data, so no id
        // is in the tree twice.
        const size_t k = random() % rects.size();
        if (present[k]) {
            // rects[k] changes only while the slot is absent, so removal gets the very rectangle
            // that was inserted.
            ASSERT_FALSE(tree.Remove(rects[k], static_cast<intptr_t>(k), &tree.m_root));
            present[k] = false;
        } else {
            float x = coordinate(random), y = coordinate(random);
            rects[k] = {x, y, x + size(random), y + size(random)};
            Insert(static_cast<intptr_t>(k), rects[k]);
            present[k] = true;
        }
        // The costly checks run in 8 of the 4000 rounds, the first with a single entry in the
        // tree.
        if (round % 500 != 0) continue;
        int32_t leaves = 0;
        CheckInvariants(tree.m_root, true, &leaves);
        float x = coordinate(random), y = coordinate(random);
        Rect query{x, y, x + 120, y + 80};
        std::set<intptr_t> expected;
        for (size_t j = 0; j < rects.size(); ++j)
            if (present[j] && Tree::Overlap(query, rects[j])) expected.insert(static_cast<intptr_t>(j));
        // The scan uses the tree's own Overlap, so this finds lost or surplus entries, not a wrong
        // edge rule; EdgeRules pins that.
        EXPECT_EQ(Search(tree, query), expected);
    }
}

}  // namespace
