// "@@Dispose@@" handlers run once before their object is freed; an object a
// handler makes reachable again survives and can be disposed again later.
#include "Files/Code/CScriptRef.h"
#include "Files/Run/Run.h"
#include "GCTestSupport.h"

namespace {
int g_calls = 0;
ZZObjectBase* g_lastSelf = nullptr;
ZZObjectBase* g_rescuer = nullptr;  // when set, the handler stores its self here

// Stands in for a script's dispose method. Storing self in the rescuer makes the dying object
// reachable again.
void DisposeHandler(RValue& result, CInstance* self, CInstance*, int, RValue*) {
    ++g_calls;
    g_lastSelf = ObjectOf(self);
    if (g_rescuer) g_rescuer->AddObject("rescued", ObjectOf(self));
    RValue_InitUndefined(&result);
}
}  // namespace

class GCDisposeTest : public GCTest {
protected:
    void SetUp() override {
        GCTest::SetUp();
        // Handlers run only while the game runs, so the other tests here depend on this.
        GameRunning = true;
        g_calls = 0;
        g_lastSelf = nullptr;
        g_rescuer = nullptr;
    }
    void TearDown() override {
        // Cleared before the base teardown, so a handler run from there would store nothing.
        g_rescuer = nullptr;
        GCTest::TearDown();
    }
    static ZZObjectBase* NewDisposable() {
        ZZObjectBase* object = NewStruct();
        RValue handler;
        RValue_NewMethodObject(&handler);
        handler.flags = 0;
        AsMethod(handler.obj)->routine = DisposeHandler;
        object->AddValue("@@Dispose@@", &handler);
        return object;
    }
};

TEST_F(GCDisposeTest, HandlerRunsOnceAndTheObjectGoesAtTheNextCollection) {
    ZZObjectBase* disposable = NewDisposable();
    CWeakRef* seen = Watch(disposable);
    // This step only calls the handler: the object stays alive and the step does not count as a
    // collection. The next one frees it without a second call.
    GC_Step(0);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_lastSelf, disposable);
    EXPECT_TRUE(Alive(seen));
    GCStats stats;
    GC_GetStats(&stats);
    EXPECT_FALSE(stats.collectedThisStep);

    GC_Step(0);
    EXPECT_EQ(g_calls, 1);
    EXPECT_FALSE(Alive(seen));
}

TEST_F(GCDisposeTest, RescuedObjectSurvivesAndIsDisposedAgainWhenDeadAgain) {
    ZZObjectBase* rescuer = NewStruct();
    Root(rescuer);
    g_rescuer = rescuer;
    ZZObjectBase* disposable = NewDisposable();
    CWeakRef* seen = Watch(disposable);

    GC_Step(0);
    EXPECT_EQ(g_calls, 1);
    // The rescuer is a root and now holds the object, so marking reaches it and clears the flag
    // that would keep its handler from running again.
    GC_Step(0);
    EXPECT_TRUE(Alive(seen));
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(disposable->flags & OBJFLAG_DISPOSED, 0u) << "marking clears the disposed flag";

    // Without this the second handler run would store the object again and it would survive the
    // last step.
    g_rescuer = nullptr;
    Unlink(rescuer, "rescued");
    GC_Step(0);
    EXPECT_EQ(g_calls, 2);
    GC_Step(0);
    EXPECT_FALSE(Alive(seen));
}

TEST_F(GCDisposeTest, NoHandlerRunsBeforeTheGameRuns) {
    GameRunning = false;
    CWeakRef* seen = Watch(NewDisposable());
    // With no handler to run first, a single step frees the object instead of two.
    GC_Step(0);
    EXPECT_EQ(g_calls, 0);
    EXPECT_FALSE(Alive(seen));
}
