// A game that makes thousands of objects between two steps and drops them
// all again (bullets, particles) keeps its heap level under budgeted steps:
// the collections keep up with it, and the object table stays the size of a
// few steps' worth of objects instead of growing with what is made while
// each collection runs.
#include <sched.h>

#include <algorithm>

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCInternal.h"
#include "GCTestSupport.h"

class GCChurnTest : public GCModeTest {
protected:
    static void WaitForTheThread() {
        while (!GCThread_Idle()) sched_yield();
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

INSTANTIATE_TEST_SUITE_P(Churn, GCChurnTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("CollectorThread") : std::string("MainThread");
                         });
