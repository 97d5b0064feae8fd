#pragma once
// VM tests that run the collector. The tests run headless, where the
// collector is off: this fixture turns it on, on the main thread alone, with
// the global object as a root, and puts everything back afterwards. The
// helpers below drive a collection to the point a test needs: marking under
// way with a chosen object not yet reached.
#include <functional>

#include "Files/Code/GCCollector.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/RValue.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Option/Options.h"
#include "Files/Variable/Variable_Global.h"
#include "VMTestEnv.h"

class CollectingVMTest : public VMTest {
protected:
    // After the game is loaded: loading makes objects the collector must not see half made.
    void StartCollector() {
        GC_SetMultithreaded(false);
        g_Headless = false;
        GC_Enable(true);
        GC_RegisterRootEnumerator(RootGlobal, nullptr);
    }
    void TearDown() override {
        GC_FinishCollection();
        GC_UnregisterRootEnumerator(RootGlobal, nullptr);
        GC_SetTargetFrameTime(100);
        GC_SetMultithreaded(true);
        GC_SetCurrentGeneration(0);
        g_Headless = m_headless;
        VMTest::TearDown();
    }

public:
    // Public: test built-ins (free functions) drive the collector too.
    static ZZObjectBase* NewStruct() {
        RValue made;
        RValue_NewStruct(&made);
        return made.obj;
    }

    // A chain of `links` new structs under the global "chain", each holding
    // the next as "next"; returns the last. Marking reaches what hangs from
    // the last link only after the whole chain, so a test can stop a
    // collection with that object still unmarked.
    static ZZObjectBase* MakeChain(int links) {
        ZZObjectBase* link = NewStruct();
        GlobalObject->AddObject("chain", link);
        for (int i = 0; i < links; ++i) {
            ZZObjectBase* next = NewStruct();
            link->AddObject("next", next);
            link = next;
        }
        return link;
    }

    // Starts a collection and steps it until `reached` holds. With no frame
    // time and no allocation rate to keep pace with, each step marks the
    // least a step marks. A step also stops at its time ceiling and walks
    // the root container first, which earlier tests of the process may have
    // filled: hence steps until, rather than a count.
    static ::testing::AssertionResult MarkUntil(const std::function<bool()>& reached) {
        GC_Step(0);
        GCThread_WaitAndFlush();
        GC_SetTargetFrameTime(0);
        g_GC.workEstimate = 0.0f;
        g_GC.previousLive = GC_LiveObjectCount();
        for (int steps = 0; steps < 1000; ++steps) {
            GC_Step(-1);
            if (g_GC.state != GC_STATE_IN_PROGRESS) return ::testing::AssertionFailure() << "the collection ended first";
            if (reached()) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "not reached in 1000 steps";
    }

    // Steps until the collection in progress completes.
    static ::testing::AssertionResult FinishByStepping() {
        for (int steps = 0; steps < 100000; ++steps) {
            GC_Step(-1);
            if (GC_CollectedThisStep()) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "no collection completed in 100000 steps";
    }

private:
    bool m_headless = g_Headless;
    static void RootGlobal(void*) { GC_AddRoot(GlobalObject); }
};
