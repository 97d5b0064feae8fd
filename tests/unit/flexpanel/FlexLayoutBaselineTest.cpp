// Items on a common baseline, which only the setters reach (the tree
// builder has no name for baseline): the engine against the oracle's
// "--baseline" trees of tests/flexpanel/yoga-oracle.mjs, built the same way
// here. Leaves have their bottom as baseline, containers their first item's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Files/FlexPanel/FlexLayout.h"
#include "tests/unit/flexpanel/CorpusTree.h"

namespace {

FlexNode* Box(float w, float h) {
    FlexNode* n = FlexLayout_NewNode();
    n->style.size[0] = FlexLength_Points(w);
    n->style.size[1] = FlexLength_Points(h);
    return n;
}

// 0: a row aligned on baselines; 1: two items of a flex-start row on their
// baselines; 2: as 0, wrapping at 90; 3: a column, where baseline is start.
std::vector<FlexNode*> BaselineTrees() {
    std::vector<FlexNode*> trees;
    for (int variant = 0; variant < 4; ++variant) {
        FlexNode* r = FlexLayout_NewNode();
        r->style.padding[FLEX_EDGE_ALL] = FlexLength_Points(3);
        r->style.flexDirection = variant == 3 ? FLEX_COLUMN : FLEX_ROW;
        if (variant != 1) r->style.alignItems = FLEX_ALIGN_BASELINE;
        if (variant == 2) {
            r->style.flexWrap = FLEX_WRAP;
            r->style.size[0] = FlexLength_Points(90);
        }
        FlexNode* a = Box(20, 10);
        FlexNode* b = Box(20, 30);
        FlexNode* c = Box(20, 20);
        c->style.margin[FLEX_EDGE_TOP] = FlexLength_Points(5);
        if (variant == 1) a->style.alignSelf = c->style.alignSelf = FLEX_ALIGN_BASELINE;
        FlexNode* inner = FlexLayout_NewNode();
        inner->style.size[0] = FlexLength_Points(30);
        inner->style.padding[FLEX_EDGE_TOP] = FlexLength_Points(4);
        FlexLayout_InsertChild(inner, Box(10, 12), 0);
        FlexLayout_InsertChild(inner, Box(10, 40), 1);
        int i = 0;
        for (FlexNode* n : {a, b, c, inner, Box(15, 7)}) FlexLayout_InsertChild(r, n, i++);
        trees.push_back(r);
    }
    return trees;
}

TEST(FlexLayoutBaseline, RowsOnBaselinesMatchTheOracle) {
    if (!Corpus_OracleInstalled()) GTEST_SKIP() << "yoga-layout 3.2.1 is not installed: run scripts/install-deps.sh";
    std::string ours;
    for (FlexNode* root : BaselineTrees()) {
        FlexLayout_Calculate(root, NAN, NAN, FLEX_DIR_LTR);
        ours += Corpus_Describe(root);
        FlexLayout_FreeRecursive(root, nullptr, nullptr);
    }
    EXPECT_EQ(ours, Corpus_Oracle({"--baseline"}));
}

}  // namespace
