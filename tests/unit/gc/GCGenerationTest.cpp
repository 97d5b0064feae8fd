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
