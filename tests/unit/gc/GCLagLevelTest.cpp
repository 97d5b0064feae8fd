// A game making thousands of objects a frame keeps its memory level while
// the collector thread is given no processor time: the allocator keeps the
// most the heap ever held for the rest of the run, so the dead objects left
// waiting for a thread that lags must stay what a thread just short of
// keeping up leaves, however long it lags, and not grow to several steps'
// worth while it is starved.
#include <algorithm>

#include "Files/Code/GCInternal.h"
#include "GCTestSupport.h"

class GCLagLevelTest : public GCModeTest {};

// A thread that keeps up holds one step's dead objects as a step ends: the
// batch it was just handed. One that lags must leave no more than that,
// however long it lags: what waits beyond is a peak the pools keep (a
// starved thread left six steps' and more, megabytes each at thousands of
// objects a step). And once the thread keeps up again, the array holders
// the main thread freed meanwhile, which keep their arrays until deleted,
// are gone within a few tens of steps, also when every step reaches its
// ceiling. The cases: steps with time to spare and steps whose own phases
// use up their time, a thread held throughout and one that frees a batch
// every eighth step, as a starved thread does.
TEST_P(GCLagLevelTest, ALaggingThreadLeavesAStepOfDeadObjectsWaitingAtMost) {
    struct Case {
        const char* name;
        bool holdsArray;
        bool phasesUseTheStep;
        int freedEvery;  // the thread frees one batch every this many steps (0: never)
    };
    constexpr int perStep = 4000;
    constexpr int keptUpSteps = 20;
    constexpr int heldSteps = 80;
    constexpr int caughtUpSteps = 40;
    for (const Case c : {Case{"structs, time to spare", false, false, 0},
                         Case{"arrays, time to spare", true, false, 0},
                         Case{"structs, no time left", false, true, 0},
                         Case{"arrays, no time left", true, true, 0},
                         Case{"arrays, thread frees now and then", true, true, 8}}) {
        SCOPED_TRACE(c.name);
        const int objectsPerStep = c.holdsArray ? 2 * perStep : perStep;
        CollectFully(0);
        GCThread_WaitAndFlush();
        const int32_t baseline = GC_LiveObjectCount();
        if (c.phasesUseTheStep) {
            StepAtTheFloor();
        } else {
            StepSlowly();
        }
        g_GC.recentMade = 0;
        int32_t mostWaiting = 0;
        for (int step = 0; step < keptUpSteps + heldSteps; ++step) {
            const bool held = step >= keptUpSteps;
            const bool freesNow = !held || (c.freedEvery && step % c.freedEvery == 0);
            GCThread_Hold(!freesNow);
            MakeDropped(perStep, c.holdsArray);
            GC_Step(-1);
            // Measured while the thread is held. In a step it runs, it may
            // finish its batch after the step looked for it: the step then
            // ends with that batch not yet taken back beside what its sweeps
            // listed, both dealt with at the next step's start.
            if (held && !freesNow) mostWaiting = std::max(mostWaiting, g_GCHandOver.count + g_GCHandOver.batchSize);
            if (freesNow) WaitForTheThread();
        }
        GCThread_Hold(false);
        WaitForTheThread();
        EXPECT_LE(mostWaiting, objectsPerStep) << "of " << heldSteps * objectsPerStep << " made while held";
        for (int step = 0; step < caughtUpSteps; ++step) {
            MakeDropped(perStep, c.holdsArray);
            GC_Step(-1);
            WaitForTheThread();
        }
        EXPECT_EQ(GCHandOver_BehindHoldersWaiting(), 0);
        ExpectAllFreedBackTo(baseline);
    }
}

INSTANTIATE_TEST_SUITE_P(Lag, GCLagLevelTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("CollectorThread"); });
