// A game that makes thousands of objects between two steps and drops them
// all again (bullets, particles) keeps its heap level under budgeted steps:
// the collections keep up with it, and the object table stays the size of a
// few steps' worth of objects instead of growing with what is made while
// each collection runs.
#include <algorithm>

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCInternal.h"
#include "GCTestSupport.h"
#include "Platform/MemoryFigures.h"

class GCChurnTest : public GCModeTest {
protected:
    static int32_t YoungSpan() {
        const GCGeneration* young = GC_Generation(0);
        return young->highestSlot >= young->lowestSlot ? young->highestSlot - young->lowestSlot + 1 : 0;
    }
};

TEST_P(GCChurnTest, ObjectsDroppedEveryStepLeaveTheHeapAndTheTableLevel) {
    struct Case {
        int perStep;
        int linkedOf;  // each object made holds one made just before it, one in this many
    };
    for (const Case c : {Case{500, 0}, Case{3000, 0}, Case{3000, 2}}) {
        SCOPED_TRACE(c.perStep);
        CollectFully(0);
        StepSlowly();
        const int32_t baseline = GC_LiveObjectCount();
        const int32_t capacity = g_GCTable.capacity;
        int32_t mostLive = 0;
        for (int step = 0; step < 300; ++step) {
            ZZObjectBase* previous = nullptr;
            for (int i = 0; i < c.perStep; ++i) {
                ZZObjectBase* made = NewStruct();
                if (c.linkedOf && previous && i % c.linkedOf == 0) Link(made, "held", previous);
                previous = made;
            }
            GC_Step(-1);
            // A paced frame leaves the thread the rest of the frame to free
            // what it was handed; steps run back to back on a busy machine
            // would otherwise measure how long the thread is starved.
            if (GetParam()) WaitForTheThread();
            if (step >= 100) mostLive = std::max(mostLive, GC_LiveObjectCount() - baseline);
        }
        // Without the thread, what is left after a step is the objects of the
        // last few steps that the collection in progress has not reached yet.
        // (With it, the end of marking waits some steps for a thread that a
        // busy machine starves, and the garbage of those steps waits too.)
        if (!GetParam()) {
            EXPECT_LE(mostLive, 4 * c.perStep);
        }
        EXPECT_LE(g_GCTable.capacity - capacity, 32 * c.perStep);
        GC_SetTargetFrameTime(1000000000);
        CollectFully(0);
        EXPECT_EQ(GC_LiveObjectCount(), baseline);
    }
}

// After a young collection the new objects fill the slots it freed, close
// above what it kept: placed in the slots it freed last (the top of its
// range), they stretched the young range over the empty slots below, every
// later collection reserved and swept that span, the objects made while it
// marked went above it, and the table grew with the span for as long as the
// game ran.
TEST_P(GCChurnTest, TheYoungRangeSpansAFewStepsOfObjectsUnderChurn) {
    for (const int perStep : {2000, 10000}) {
        SCOPED_TRACE(perStep);
        CollectFully(0);
        StepSlowly();
        int32_t widest = 0;
        for (int step = 0; step < 200; ++step) {
            for (int i = 0; i < perStep; ++i) NewStruct();
            GC_Step(-1);
            if (GetParam()) WaitForTheThread();
            const GCGeneration* young = GC_Generation(0);
            if (step >= 50 && young->highestSlot >= young->lowestSlot)
                widest = std::max(widest, young->highestSlot - young->lowestSlot + 1);
        }
        // What lives between two steps is the last few steps' objects (see
        // above): the range holds them and the survivors among the slots
        // freed for them.
        EXPECT_LE(widest, 4 * perStep);
        CollectFully(0);
    }
}

// A backlog (the collector off for a while, or its thread given no processor
// time) leaves many frames of garbage at once. Working it off, a step frees
// at most twice what was made since the step before, and once it is gone
// the young range and the object table are back to a few steps' objects:
// the steps that took the backlog at once ran for milliseconds each, and the
// table it grew (and the compaction that chased the objects made meanwhile
// up it) stayed for the rest of the run.
TEST_P(GCChurnTest, ABacklogIsWorkedOffInBoundedStepsAndTheTableComesBackDown) {
    constexpr int perStep = 10000;
    constexpr int backlogSteps = 20;
    enum class Backlog { CollectorOff, ThreadHeld };
    for (const Backlog backlog : {Backlog::CollectorOff, Backlog::ThreadHeld}) {
        if (backlog == Backlog::ThreadHeld && !GetParam()) continue;
        SCOPED_TRACE(static_cast<int>(backlog));
        CollectFully(0);
        StepAtTheFloor();
        const int32_t baseline = GC_LiveObjectCount();
        int32_t capacityBefore = 0;
        int32_t mostFreed = 0, widestAtEnd = 0;
        for (int step = 0; step < 360; ++step) {
            const bool behind = step >= 60 && step < 60 + backlogSteps;
            if (backlog == Backlog::CollectorOff) GC_Enable(!behind);
            if (backlog == Backlog::ThreadHeld) GCThread_Hold(behind);
            const int32_t liveBefore = GC_LiveObjectCount();
            for (int i = 0; i < perStep; ++i) NewStruct();
            GC_Step(-1);
            if (GetParam() && !behind) WaitForTheThread();
            mostFreed = std::max(mostFreed, liveBefore + perStep - GC_LiveObjectCount());
            if (step == 59) capacityBefore = g_GCTable.capacity;
            if (step >= 300) widestAtEnd = std::max(widestAtEnd, YoungSpan());
        }
        // One clock check's worth of objects beyond the share.
        EXPECT_LE(mostFreed, 2 * perStep + perStep / 10);
        EXPECT_LE(widestAtEnd, 4 * perStep);
        // The young range, room for a step's new objects, and the half the
        // table grows by when full.
        EXPECT_LE(g_GCTable.capacity, 6 * perStep) << "before the backlog: " << capacityBefore;
        EXPECT_LE(GC_LiveObjectCount() - baseline, 4 * perStep);
        GC_SetTargetFrameTime(1000000000);
        CollectFully(0);
        EXPECT_EQ(GC_LiveObjectCount(), baseline);
        EXPECT_EQ(g_GCHandOver.count, 0) << "what the sweeps listed while the thread was held went to it";
    }
}

// Under steady churn each step frees about what was made since the one
// before: a sweep that its step's share left a few objects short of the end
// of its range ended in the next step, the collection after it began with
// two steps' objects, which its step's share again fell a few short of, and
// the game went on freeing two steps' objects every other step (a step of
// twice the work, which a game making thirty thousand objects a frame felt
// as its longest step). A marking that now and then takes two steps still
// leaves one such step, after which the steps are even again.
TEST_P(GCChurnTest, ASteadyChurnIsFreedAStepAtATime) {
    struct Case {
        int perStep;
        bool holdsArray;  // each struct holds an array of its own, which dies with it
    };
    for (const Case c : {Case{10000, false}, Case{10000, true}}) {
        SCOPED_TRACE(c.holdsArray);
        const int objectsPerStep = c.holdsArray ? 2 * c.perStep : c.perStep;
        CollectFully(0);
        StepAtTheFloor();
        const int32_t baseline = GC_LiveObjectCount();
        constexpr int steps = 200, warmUp = 50;
        int32_t mostFreed = 0, stepsFreeingTwice = 0;
        for (int step = 0; step < steps; ++step) {
            const int32_t liveBefore = GC_LiveObjectCount();
            MakeDropped(c.perStep, c.holdsArray);
            GC_Step(-1);
            if (GetParam()) WaitForTheThread();
            if (step < warmUp) continue;
            const int32_t freed = liveBefore + objectsPerStep - GC_LiveObjectCount();
            mostFreed = std::max(mostFreed, freed);
            if (freed > objectsPerStep * 3 / 2) ++stepsFreeingTwice;
        }
        EXPECT_LE(stepsFreeingTwice, (steps - warmUp) / 20) << "most freed in one step: " << mostFreed;
        GC_SetTargetFrameTime(1000000000);
        CollectFully(0);
        EXPECT_EQ(GC_LiveObjectCount(), baseline);
    }
}

// Bytes the heap holds in use (the memory manager's pools are off here,
// so its cells are the system allocator's).
int64_t HeapBytes() {
    int64_t used = 0, free = 0, peak = 0;
    Debug_GetMemoryFigures(&used, &free, &peak);
    return used;
}

// A collector thread given no processor time leaves every step's dead
// objects waiting for it, and the memory they hold was a peak that the
// allocator kept for the rest of the run: the main thread frees those
// beyond a step's worth, so that however long the thread is held a few
// steps' dead objects wait at most and the heap stops growing (the bound
// itself is GCLagLevelTest's). The cases: steps with time to
// spare, and steps whose own phases use up all their time (and a thread
// that runs now and then, one batch every eighth step, as a starved one
// does). Objects holding arrays of their own check that what the main
// thread frees lets go of its array holders only once nothing waiting can
// still hold their arrays (a sanitized build reads a holder deleted too
// early), that those holders are deleted as what was listed before them is
// freed, and that every object is freed once.
TEST_P(GCChurnTest, WhileTheThreadLagsTheDeadObjectsWaitingForItStayAFewStepsWorth) {
    if (!GetParam()) GTEST_SKIP() << "only a collector thread falls behind";
    struct Case {
        const char* name;
        bool holdsArray;
        bool phasesUseTheStep;  // the step's time is gone before the freeing here
        int freedEvery;         // the thread frees one batch every this many steps (0: never)
        int waitingSteps;       // steps' worth of objects that may wait at most
    };
    constexpr int perStep = 4000;
    constexpr int heldSteps = 96;
    // Loose bounds: what is kept, and the sweeps of two steps: the one that
    // hands the rest to the thread, and the next, which leaves it that step
    // to begin.
    for (const Case c : {Case{"structs, time to spare", false, false, 0, 4},
                         Case{"arrays, time to spare", true, false, 0, 4},
                         Case{"structs, no time left", false, true, 0, 8},
                         Case{"arrays, no time left", true, true, 0, 8},
                         Case{"arrays, thread frees now and then", true, true, 8, 8}}) {
        SCOPED_TRACE(c.name);
        const int objectsPerStep = c.holdsArray ? 2 * perStep : perStep;
        CollectFully(0);
        WaitForTheThread();
        const int32_t baseline = GC_LiveObjectCount();
        // The bounds below are what the collector leaves, whatever the
        // machine's speed: no deadline short of what a step owes, or steps
        // that stop at their floor.
        if (c.phasesUseTheStep)
            StepAtTheFloor();
        else
            StepSlowly();
        // The steps' worth of objects left waiting is this case's.
        g_GC.recentMade = 0;
        GCThread_Hold(true);
        int32_t mostWaiting = 0;
        int32_t mostHolders = 0;
        int64_t heapEarly = 0;
        for (int step = 0; step < heldSteps; ++step) {
            MakeDropped(perStep, c.holdsArray);
            GC_Step(-1);
            if (c.freedEvery && step % c.freedEvery == c.freedEvery - 1) {
                GCThread_Hold(false);
                WaitForTheThread();
                GCThread_Hold(true);
            }
            mostWaiting = std::max(mostWaiting, g_GCHandOver.count + g_GCHandOver.batchSize);
            mostHolders = std::max(mostHolders, GCHandOver_BehindHoldersWaiting());
            if (step == heldSteps / 4) heapEarly = HeapBytes();
        }
        const int64_t heapLate = HeapBytes();
        GCThread_Hold(false);
        WaitForTheThread();
        EXPECT_LE(mostWaiting, c.waitingSteps * objectsPerStep) << "of " << heldSteps * objectsPerStep << " made";
        // Kept, the objects of three quarters of the run would hold a
        // hundred bytes each at least: what waits holds a step's worth of
        // them at most, and grows no more.
        EXPECT_LT(heapLate - heapEarly, int64_t{200} * objectsPerStep)
            << heapEarly << " bytes in use a quarter through, " << heapLate << " at the end";
        // A holder waits for the batch the thread holds and for the next
        // one, which it frees a period later: two periods' holders.
        if (c.freedEvery) {
            EXPECT_LE(mostHolders, (2 * c.freedEvery + c.waitingSteps) * perStep);
        }
        ExpectAllFreedBackTo(baseline);
    }
}

INSTANTIATE_TEST_SUITE_P(Churn, GCChurnTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("CollectorThread") : std::string("MainThread");
                         });

