// Generations: what the loader makes is permanent until game end, the write
// barrier's remembered sets keep young objects that old ones refer to, and
// collections of generation 2 and up promote and compact.
#include <algorithm>

#include "Files/Code/GCGeneration.h"
#include "GCTestSupport.h"

TEST_F(GCTest, ObjectsMadeWhileTheGameLoadsLiveUntilGameEnd) {
    GC_SetCurrentGeneration(GC_LOAD_GENERATION);
    ZZObjectBase* loaded = NewStruct();
    GC_SetCurrentGeneration(0);
    CWeakRef* seen = Watch(loaded);
    EXPECT_EQ(loaded->generation, GC_LOAD_GENERATION);
    for (int32_t index = 0; index <= 3; ++index) {
        CollectFully(index);
        EXPECT_TRUE(Alive(seen)) << "collection of generations 0.." << index;
    }
    CollectFully(4);
    EXPECT_FALSE(Alive(seen));
}

TEST_F(GCTest, OldObjectKeepsItsYoungMemberThroughTheRememberedSet) {
    GC_SetCurrentGeneration(GC_LOAD_GENERATION);
    ZZObjectBase* old = NewStruct();
    GC_SetCurrentGeneration(0);
    ZZObjectBase* young = NewStruct();
    ZZObjectBase* grandchild = NewStruct();
    Link(young, "child", grandchild);
    Link(old, "young", young);  // the only reference, and an old-to-young one
    CWeakRef* seenYoung = Watch(young);
    CWeakRef* seenGrandchild = Watch(grandchild);
    EXPECT_TRUE(GC_Generation(0)->remembered->Contains(young));

    CollectFully(0);
    EXPECT_TRUE(Alive(seenYoung));
    EXPECT_TRUE(Alive(seenGrandchild));

    // Overwriting does not clean the remembered set: generation-0
    // collections keep the young object until a wider collection.
    Unlink(old, "young");
    CollectFully(0);
    EXPECT_TRUE(Alive(seenYoung));
    CollectFully(1);
    EXPECT_FALSE(Alive(seenYoung));
    EXPECT_FALSE(Alive(seenGrandchild));
    EXPECT_FALSE(GC_Generation(0)->remembered->Contains(young));
}

TEST_F(GCTest, WideCollectionPromotesAndPacksTheSurvivors) {
    ZZObjectBase* holder = NewStruct();
    Root(holder);
    std::vector<ZZObjectBase*> kept;
    for (int i = 0; i < 400; ++i) {
        ZZObjectBase* child = NewStruct();
        if (i % 3 == 0) {
            Link(holder, ("k" + std::to_string(i)).c_str(), child);
            kept.push_back(child);
        }
    }
    CollectFully(2);
    int32_t first = INT32_MAX, last = -1;
    for (ZZObjectBase* child : kept) {
        EXPECT_EQ(child->generation, 1);
        EXPECT_EQ(GC_ObjectAt(child->gcSlot), child);
        first = std::min(first, child->gcSlot);
        last = std::max(last, child->gcSlot);
    }
    int32_t holes = 0;
    for (int32_t s = first; s <= last; ++s) holes += GC_ObjectAt(s) == nullptr;
    EXPECT_EQ(holes, 0);
    EXPECT_LE(GC_Generation(1)->lowestSlot, first);
    EXPECT_GE(GC_Generation(1)->highestSlot, last);
    EXPECT_EQ(GC_LiveObjectCount(), m_baseline + 1 + static_cast<int32_t>(kept.size()));

    // A later young collection still finds them: they are older now.
    CollectFully(0);
    EXPECT_EQ(GC_LiveObjectCount(), m_baseline + 1 + static_cast<int32_t>(kept.size()));
}

TEST_F(GCTest, NextGenerationFollowsTheStatistics) {
    GC_SetTargetFrameTime(1000000000);
    ZZObjectBase* holder = NewStruct();
    Root(holder);
    GCStats stats;

    // Few marked objects, quickly: stay with the youngest generation.
    ASSERT_GT(StepUntilCollected(), 0);
    GC_GetStats(&stats);
    EXPECT_EQ(stats.generationCollected, 0);
    EXPECT_EQ(stats.nextTarget, 0);

    // Many survivors and nothing freed: each collection widens by one,
    // and the widest automatic collection stops at generation 3.
    for (int i = 0; i < 300; ++i) Link(holder, ("s" + std::to_string(i)).c_str(), NewStruct());
    for (int32_t expected = 1; expected <= 3; ++expected) {
        ASSERT_GT(StepUntilCollected(), 0);
        GC_GetStats(&stats);
        EXPECT_EQ(stats.nextTarget, expected);
    }
    // A full collection without growth goes back to the youngest generation.
    ASSERT_GT(StepUntilCollected(), 0);
    GC_GetStats(&stats);
    EXPECT_EQ(stats.generationCollected, 3);
    EXPECT_EQ(stats.nextTarget, 0);
    ASSERT_GT(StepUntilCollected(), 0);
    GC_GetStats(&stats);
    EXPECT_EQ(stats.generationCollected, 0);

    // Survivors growing well beyond the last full collection's sample widen
    // the collections again, and a full collection that still shows the
    // growth stays full.
    for (int i = 0; i < 1500; ++i) Link(holder, ("g" + std::to_string(i)).c_str(), NewStruct());
    int collections = 0;
    do {
        ASSERT_GT(StepUntilCollected(), 0);
        GC_GetStats(&stats);
    } while (stats.generationCollected != 3 && ++collections < 8);
    ASSERT_EQ(stats.generationCollected, 3);
    EXPECT_EQ(stats.nextTarget, 3);
}
