// Generation policy under churn: young collections run until their survivors
// are many; objects made while a collection marks are collected with the
// rest, those made later stay young (and die in the next young collection);
// either kind is promoted when something the collection promotes refers to
// it; they take no slot among the survivors, and the object table grows only
// when it has no free slot left.
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCInternal.h"
#include "GCTestSupport.h"

#include <string>

namespace {
// Survivors of a young collection from which a full one follows.
constexpr int MANY_SURVIVORS = 16384;

// Links count new structs to the holder, each under its own name.
void LinkNew(ZZObjectBase* holder, const char* prefix, int count) {
    for (int i = 0; i < count; ++i) {
        RValue made;
        RValue_NewStruct(&made);
        holder->AddObject((std::string(prefix) + std::to_string(i)).c_str(), made.obj);
    }
}

// Unlinked structs: garbage for the next collection.
void MakeGarbage(int count) {
    for (int i = 0; i < count; ++i) {
        RValue made;
        RValue_NewStruct(&made);
    }
}
}  // namespace

using GCGenerationPolicyTest = GCTest;

TEST_F(GCGenerationPolicyTest, YoungCollectionsRunUntilTheirSurvivorsAreMany) {
    GC_SetTargetFrameTime(1000000000);
    ZZObjectBase* holder = NewStruct();
    Root(holder);
    GCStats stats;
    struct Case {
        const char* what;
        int survivors;
        int garbage;
        int32_t collected;
        int32_t next;
    };
    const Case cases[] = {
        {"few survivors: young again", 300, 3000, 0, 0},
        {"many survivors: a full collection next", MANY_SURVIVORS, 3000, 0, 3},
        {"the full collection promotes them: young again", 0, 3000, 3, 0},
        // The promoted objects no longer count as young survivors.
        {"few new survivors beside many old ones: young again", 300, 3000, 0, 0},
    };
    int32_t kept = 0;
    for (const Case& c : cases) {
        LinkNew(holder, c.what, c.survivors);
        MakeGarbage(c.garbage);
        kept += c.survivors;
        ASSERT_GT(StepUntilCollected(), 0) << c.what;
        GCThread_WaitAndFlush();
        GC_GetStats(&stats);
        EXPECT_EQ(stats.generationCollected, c.collected) << c.what;
        EXPECT_EQ(stats.nextTarget, c.next) << c.what;
        EXPECT_EQ(GC_LiveObjectCount(), m_baseline + 1 + kept) << c.what;
    }
}

TEST_F(GCGenerationPolicyTest, ObjectsMadeDuringACollectionArePromotedOnlyWhenAPromotedObjectRefersToThem) {
    ZZObjectBase* holder = NewStruct();
    Root(holder);
    ZZObjectBase* container = NewStruct();
    Link(holder, "container", container);
    LinkNew(holder, "filler", 3000);  // makes the collection span many steps
    const int32_t live = GC_LiveObjectCount();

    // A collection of generation 3 promotes generations 0 and 1.
    StepSlowly();
    g_GC.target = 3;
    ASSERT_TRUE(StepInto(GC_PHASE_MARK));
    // Stored into an object of generation 0 that the collection will
    // promote: it has to move up with it, or a young collection would free
    // it while its container refers to it.
    ZZObjectBase* stored = NewStruct();
    Link(container, "stored", stored);
    CWeakRef* seenStored = Watch(stored);
    ZZObjectBase* loose = NewStruct();
    CWeakRef* seenLoose = Watch(loose);
    ASSERT_TRUE(StepInto(GC_PHASE_COMPACT));
    // The same once the remembered sets have moved up.
    ZZObjectBase* late = NewStruct();
    Link(container, "late", late);
    CWeakRef* seenLate = Watch(late);
    ASSERT_GT(StepUntilCollected(), 0);
    GCThread_WaitAndFlush();

    EXPECT_EQ(container->generation, 1);
    EXPECT_EQ(stored->generation, 1);
    EXPECT_FALSE(Alive(seenLoose)) << "made during marking and not referred to: freed by the same collection";
    EXPECT_EQ(late->generation, 0) << "made during compaction, outside the compacted range";
    const int32_t observers = 3 * WEAKREF_OBJECTS;
    EXPECT_EQ(GC_LiveObjectCount(), live + 2 + observers);

    GC_SetTargetFrameTime(1000000000);
    for (int32_t index = 0; index <= 3; ++index) {
        CollectFully(index);
        EXPECT_TRUE(Alive(seenStored)) << "collection of generations 0.." << index;
        EXPECT_TRUE(Alive(seenLate)) << "collection of generations 0.." << index;
        EXPECT_EQ(GC_LiveObjectCount(), live + 2 + observers);
    }
}

TEST_F(GCGenerationPolicyTest, TableGrowsOnlyWhenNoSlotOutsideTheCollectionIsFree) {
    ZZObjectBase* holder = NewStruct();
    Root(holder);
    LinkNew(holder, "kept", 20000);
    GC_SetTargetFrameTime(1000000000);
    CollectFully(3);
    const int32_t capacity = g_GCTable.capacity;
    const int32_t free = capacity - GC_LiveObjectCount();

    // While a collection reserves every slot it spans, new objects take the
    // free slots above it; the table grows once, by half, when they are used up.
    StepSlowly();
    g_GC.target = 3;
    ASSERT_TRUE(StepInto(GC_PHASE_MARK));
    MakeGarbage(free + 1000);
    EXPECT_EQ(g_GCTable.capacity, static_cast<int32_t>(int64_t(capacity) * 3 / 2));
    ASSERT_GT(StepUntilCollected(), 0);
    GCThread_WaitAndFlush();
}

TEST_F(GCGenerationPolicyTest, ObjectsMadeDuringTheSweepEndUpTogetherAfterTheSurvivors) {
    ZZObjectBase* holder = NewStruct();
    Root(holder);
    constexpr int KEPT = 3000, MADE = 200;
    for (int i = 0; i < KEPT; ++i) {
        LinkNew(holder, ("k" + std::to_string(i) + "_").c_str(), 1);
        MakeGarbage(3);  // holes among the survivors once swept
    }
    StepSlowly();
    g_GC.target = 3;
    ASSERT_TRUE(StepInto(GC_PHASE_SWEEP));
    ASSERT_GT(g_GC.cursor, g_GC.low) << "part of the range is swept";
    std::vector<ZZObjectBase*> made;
    for (int i = 0; i < MADE; ++i) {
        made.push_back(NewStruct());
        Root(made.back());
        EXPECT_GE(made.back()->gcSlot, g_GC.high) << "not in a hole the sweep left";
    }
    ASSERT_GT(StepUntilCollected(), 0);
    GCThread_WaitAndFlush();

    // Survivors went up a generation; what was made stays young, packed in
    // one run of slots, so a young collection visits only those.
    const GCGeneration* young = GC_Generation(0);
    EXPECT_EQ(young->highestSlot - young->lowestSlot + 1, MADE);
    for (ZZObjectBase* object : made) EXPECT_EQ(object->generation, 0);
    EXPECT_EQ(GC_LiveObjectCount(), m_baseline + 1 + KEPT + MADE);
    UnrootAll();
}
