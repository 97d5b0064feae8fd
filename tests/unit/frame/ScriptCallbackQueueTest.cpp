// The script-callback queue behind the overlay's buttons: a queued call is
// made by the next async pass, not when it is queued, in order of arrival,
// once, with the one argument 0; a queued method survives a collection that
// nothing else would let it survive; a game's end drops what it queued.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Run/Run.h"
#include "Files/Run/Run_ScriptCallbacks.h"
#include "Platform/MainThread.h"

namespace {

struct ProbeCall {
    int argc;
    double first;
    double tag;
};
std::vector<ProbeCall> g_probeCalls;
double g_probeTag = 0;

void F_QueuedCallbackProbe(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_probeCalls.push_back({argc, argc > 0 && RValue_IsNumber(&args[0]) ? args[0].real : -1.0, g_probeTag});
}

class ScriptCallbackQueue : public ::testing::Test {
protected:
    void SetUp() override {
        MarkMainThread();
        if (Builtin_FindId("queued_callback_probe") < 0)
            Builtin_Register("queued_callback_probe", F_QueuedCallbackProbe, -1);
        probeId = Builtin_FindId("queued_callback_probe");
        ASSERT_GE(probeId, 0);
        g_probeCalls.clear();
        Run_ClearScriptCallbacks();
        // Method objects cached for function ids by earlier cases belong to
        // no game here: forgotten, the collections below may free them.
        Method_ResetCaches();
    }
    void TearDown() override {
        Run_ClearScriptCallbacks();
        Method_ResetCaches();
    }

    void QueueId() {
        RValue id;
        RValue_InitReal(&id, probeId);
        Run_QueueScriptCallback(&id);
    }
    int32_t probeId = -1;
};

}  // namespace

TEST_F(ScriptCallbackQueue, TheNextAsyncPassMakesEachQueuedCallOnceInOrderWithZero) {
    g_probeTag = 1;
    QueueId();
    g_probeTag = 2;
    QueueId();
    EXPECT_TRUE(g_probeCalls.empty()) << "queuing called the callable";
    g_probeTag = 3;
    Run_ProcessAsync();
    ASSERT_EQ(g_probeCalls.size(), 2u);
    for (const ProbeCall& call : g_probeCalls) {
        EXPECT_EQ(call.argc, 1);
        EXPECT_EQ(call.first, 0.0);
        EXPECT_EQ(call.tag, 3.0) << "the call was made before the pass";
    }
    EXPECT_EQ(Run_QueuedScriptCallbackCount(), 0);
    Run_ProcessAsync();
    EXPECT_EQ(g_probeCalls.size(), 2u) << "a later pass called them again";
}

TEST_F(ScriptCallbackQueue, AQueuedMethodIsKeptAliveUntilItsCall) {
    GC_Collect();
    const int32_t before = GC_LiveObjectCount();
    RValue method;
    RValue_NewMethodObject(&method, probeId);
    Run_QueueScriptCallback(&method);
    RValue_Free(&method);
    GC_Collect();
    // The method (and what it holds, its prototype) outlives the collection.
    const int32_t whileQueued = GC_LiveObjectCount();
    EXPECT_GT(whileQueued, before) << "the queued method was collected";
    Run_ProcessAsync();
    EXPECT_EQ(g_probeCalls.size(), 1u);
    GC_Collect();
    EXPECT_LT(GC_LiveObjectCount(), whileQueued) << "the called method is still held";
}

TEST_F(ScriptCallbackQueue, ClearingDropsQueuedCallsUnmade) {
    QueueId();
    QueueId();
    Run_ClearScriptCallbacks();
    EXPECT_EQ(Run_QueuedScriptCallbackCount(), 0);
    Run_ProcessAsync();
    EXPECT_TRUE(g_probeCalls.empty());
}
