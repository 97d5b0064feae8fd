// Incremental collection: a budgeted step stops after a bounded amount of
// marking, objects made meanwhile are safe, and the write barrier keeps what
// scripts move into already-marked objects.
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/SharedString.h"
#include "GCTestSupport.h"

#include <chrono>
#include <thread>

namespace {
// A chain of count structs below the holder; returns its last link.
ZZObjectBase* BuildChain(ZZObjectBase* holder, int count) {
    ZZObjectBase* link = holder;
    for (int i = 0; i < count; ++i) {
        RValue made;
        RValue_NewStruct(&made);
        ZZObjectBase* next = made.obj;
        link->AddObject("next", next);
        link = next;
    }
    return link;
}

int32_t RoundUpToClockCheck(float estimate) {
    int32_t least = static_cast<int32_t>(estimate + 0.999f);
    if (least < 1) least = 1;
    return (least + 31) / 32 * 32;
}
}  // namespace

class GCIncrementalTest : public GCTest {
protected:
    static ZZObjectBase* Chain(ZZObjectBase* holder, int count) { return BuildChain(holder, count); }
};

TEST_F(GCIncrementalTest, BudgetedStepsMarkABoundedNumberOfObjects) {
    constexpr int liveCount = 20000;
    ZZObjectBase* holder = NewStruct();
    Root(holder);
    Chain(holder, liveCount);
    ZZObjectBase* garbage = NewStruct();
    Chain(garbage, 5000);
    CollectFully(0);  // settles the allocation-rate estimate on this heap
    const int32_t live = GC_LiveObjectCount();

    GC_SetTargetFrameTime(-1);
    EXPECT_EQ(GC_GetTargetFrameTime(), 0);
    GCStats stats;
    int32_t steps = 0, markedBefore = 0;
    for (bool done = false; !done; ++steps) {
        ASSERT_LT(steps, 100000);
        GC_Step(-1);
        GC_GetStats(&stats);
        done = stats.collectedThisStep;
        const int32_t marked = done ? stats.objectsTouched : stats.markedSoFar;
        EXPECT_LE(marked - markedBefore, RoundUpToClockCheck(stats.workEstimate)) << "step " << steps;
        markedBefore = marked;
    }
    EXPECT_GT(steps, 1);
    EXPECT_EQ(stats.objectsTouched, liveCount + 2);  // the chain, its holder and the root container
    EXPECT_EQ(GC_LiveObjectCount(), live);

    // Unlimited time: the same marking fits in one step.
    GC_SetTargetFrameTime(1000000000);
    EXPECT_EQ(StepUntilCollected(), 1);
}

// Objects made while a collection marks are part of it: a garbage one is
// freed by it, one stored into a marked object survives it. Objects made
// once marking is over are outside it, even when they take a slot the
// collection's range was extended over.
TEST_F(GCIncrementalTest, ObjectsMadeDuringACollectionAreFreedByItOnlyWhileItMarks) {
    enum class Made { WhileMarkingDropped, WhileMarkingStoredIntoMarked, AfterMarkingDropped };
    for (Made made : {Made::WhileMarkingDropped, Made::WhileMarkingStoredIntoMarked, Made::AfterMarkingDropped}) {
        SCOPED_TRACE(static_cast<int>(made));
        ZZObjectBase* holder = NewStruct();
        Root(holder);
        Chain(holder, 3000);
        CollectFully(0);
        StepSlowly();
        ASSERT_TRUE(StepInto(GC_PHASE_MARK));
        ZZObjectBase* early = nullptr;
        if (made == Made::AfterMarkingDropped) {
            // Garbage above the range stretches it while marking runs.
            for (int i = 0; i < 100; ++i) NewStruct();
            ASSERT_TRUE(StepInto(GC_PHASE_SWEEP));
        }
        ZZObjectBase* newcomer = NewStruct();
        CWeakRef* seen = Watch(newcomer);
        const bool inRange = newcomer->gcSlot >= GC_CollectSlotLow() && newcomer->gcSlot < GC_CollectSlotHigh();
        EXPECT_EQ(inRange, made != Made::AfterMarkingDropped);
        if (made == Made::WhileMarkingStoredIntoMarked) {
            early = holder;
            ASSERT_EQ(early->markEpoch, GC_CurrentEpoch());
            Link(early, "newcomer", newcomer);
        }
        ASSERT_GT(StepUntilCollected(), 0);
        GCThread_WaitAndFlush();
        EXPECT_EQ(Alive(seen), made != Made::WhileMarkingDropped);
        GC_SetTargetFrameTime(1000000000);
        CollectFully(0);
        EXPECT_EQ(Alive(seen), made == Made::WhileMarkingStoredIntoMarked);
        UnrootAll();
        CollectFully(3);
        GC_SetTargetFrameTime(100);
    }
}

TEST_F(GCIncrementalTest, ObjectMovedIntoAMarkedObjectDuringMarkingSurvives) {
    enum class Into { MarkedStruct, ObjectMadeDuringTheCollection, MarkedStructByValueCopy };
    for (Into into : {Into::MarkedStruct, Into::ObjectMadeDuringTheCollection, Into::MarkedStructByValueCopy}) {
        SCOPED_TRACE(static_cast<int>(into));
        ZZObjectBase* holder = NewStruct();
        Root(holder);
        ZZObjectBase* early = NewStruct();
        Link(holder, "early", early);
        ZZObjectBase* last = Chain(holder, 3000);
        ZZObjectBase* moved = NewStruct();
        Link(last, "hidden", moved);
        CWeakRef* seen = Watch(moved);
        CollectFully(0);

        GC_SetTargetFrameTime(0);
        GC_Step(-1);
        ASSERT_EQ(early->markEpoch, GC_CurrentEpoch()) << "the early struct should be marked by the first step";
        ASSERT_NE(moved->markEpoch, GC_CurrentEpoch());
        switch (into) {
        case Into::MarkedStruct: Link(early, "moved", moved); break;
        case Into::ObjectMadeDuringTheCollection: {
            ZZObjectBase* newcomer = NewStruct();
            Link(holder, "newcomer", newcomer);
            Link(newcomer, "moved", moved);
            break;
        }
        case Into::MarkedStructByValueCopy: {
            RValue value;
            value.obj = moved;
            value.flags = 0;
            value.kind = KIND_OBJECT;
            early->AddValue("moved", &value);
            break;
        }
        }
        Unlink(last, "hidden");
        ASSERT_GT(StepUntilCollected(), 0);
        EXPECT_TRUE(Alive(seen));
        UnrootAll();
        GC_SetTargetFrameTime(100);
        CollectFully(0);
        EXPECT_EQ(GC_LiveObjectCount(), m_baseline);
    }
}

// A collection's pace follows its own range: a young collection after a
// large one takes as many least-work steps as the same collection before
// it. The pace of the large one's sweep stayed on into the next collection,
// whose step that ended marking then swept the large heap's share.
TEST_F(GCIncrementalTest, AYoungCollectionAfterALargeOneKeepsItsOwnPace) {
    // A chain below one root, for marking to trace step by step, and dead
    // structs, for the sweep to free step by step.
    auto stepsToCollect = [this](int live, int dead) {
        ZZObjectBase* holder = NewStruct();
        Root(holder);
        Chain(holder, live);
        for (int i = 0; i < dead; ++i) NewStruct();
        StepSlowly();
        const int32_t steps = StepUntilCollected();
        UnrootAll();
        GC_SetTargetFrameTime(100);
        g_GC.ceilingAfter = GCState{}.ceilingAfter;
        CollectFully(0);
        return steps;
    };
    constexpr int live = 2000, dead = 18000, large = 400000;
    CollectFully(0);
    const int32_t before = stepsToCollect(live, dead);
    ASSERT_GT(before, 2) << "the young collection must take several steps to show its pace";
    for (int i = 0; i < large; ++i) NewStruct();
    CollectFully(0);
    EXPECT_EQ(stepsToCollect(live, dead), before);
}

// The strings of a batch of dead structs, which the collector thread leaves
// to the main thread, are taken back over budgeted steps rather than all in
// the first one.
TEST_F(GCIncrementalTest, StringsLeftByTheThreadAreReleasedOverSteps) {
    constexpr int DEAD = 20000;
    GC_StartThread();
    GC_SetMultithreaded(true);
    CollectFully(0);  // the thread takes over from the next sweep on
    ZZObjectBase* keeper = NewStruct();
    Root(keeper);
    keeper->AddString("text", "shared by every dead struct");
    const RValue* text = keeper->FindMember("text");
    for (int i = 0; i < DEAD; ++i) NewStruct()->AddValue("text", text);
    ASSERT_EQ(SharedString_RefCount(text->str), DEAD + 1);

    StepSlowly();
    // Up to the step whose sweep hands the dead structs to the thread: the
    // collection may go on over more steps (on a busy machine), and each of
    // them would start by taking back part of what the thread left.
    for (int steps = 0; g_GCHandOver.batchSize == 0; ++steps) {
        ASSERT_LT(steps, 1000000);
        GC_Step(-1);
    }
    while (!GCThread_Idle()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(g_GCHandOver.deferred.valueCount, DEAD) << "the thread leaves the strings to the main thread";
    GC_Step(-1);
    EXPECT_GT(g_GCHandOver.deferred.valueCount, 0) << "one step took back every string";
    EXPECT_LT(g_GCHandOver.deferred.valueCount, DEAD);
    for (int steps = 0; g_GCHandOver.deferred.valueCount > 0; ++steps) {
        ASSERT_LT(steps, 100000);
        GC_Step(-1);
    }
    EXPECT_EQ(SharedString_RefCount(text->str), 1);
    GCThread_WaitAndFlush();
    GC_SetMultithreaded(false);
    CollectFully(0);
}
