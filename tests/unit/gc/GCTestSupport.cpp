#include "GCTestSupport.h"

#include <sched.h>

#include <algorithm>

#include "Files/Code/Code_Method.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/GCRememberedSet.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RValueArray.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Run/Run.h"
#include "Quoxel.h"

namespace {
// As in the runner, the root container and the shared prototypes are made
// while the game loads and stay for the whole run; the container is held by
// a root here in place of the global object.
class GCEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        MarkMainThread();
        MakeLoadTimeObjects();
        GC_RegisterRootEnumerator(HoldContainer, nullptr);
    }

private:
    static void HoldContainer(void*) { GC_AddRoot(GCRootContainer_Get()); }
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new GCEnvironment);
}  // namespace

void MakeLoadTimeObjects() {
    GC_SetCurrentGeneration(GC_LOAD_GENERATION);
    GCRootContainer_Create();
    JS_InitObjectPrototype();
    Method_GetPrototype();
    JS_GetInstancePrototype();
    GC_SetCurrentGeneration(0);
}

namespace {
// A set's table at the size a new set starts with, or at what its members
// need when they need more; any resize in progress finished first.
void FitTable(GCRememberedSet* set) {
    while (set->Resizing()) set->Advance();
    set->ShrinkTo(16);
    while (set->Resizing()) set->Advance();
}
}  // namespace

void GCTest::SetUp() {
    // A test that released everything leaves the next pass's permanent
    // objects to be made on first use; made here, they are in the baseline.
    MakeLoadTimeObjects();
    GC_SetCurrentGeneration(0);
    GC_Enable(true);
    GC_SetTargetFrameTime(100);
    g_GC.ceilingAfter = GCState{}.ceilingAfter;
    GC_SetMultithreaded(false);
    CollectFully(4);
    // Every test starts from fresh generation records and statistics; what
    // lives now is the run's permanent objects.
    GC_DisposeAndReset();
    // Nor does an earlier test's burst set the pace of this one's budgeted
    // steps: the allocation rate is measured from here, the phases after
    // marking owe no pace of an earlier collection's (the step that ends
    // marking reckons its least work before it records this one's), and the
    // steps' worth of dead objects left waiting for the thread is this
    // test's.
    g_GC.workEstimate = 0.0f;
    g_GC.previousLive = GC_LiveObjectCount();
    g_GC.freeingPace = GCState{}.freeingPace;
    g_GC.recentMade = GCState{}.recentMade;
    // Nor are the sets' tables an earlier test's: emptied, each keeps its
    // size (how far a shrink got depends on how many steps ran since). Every
    // collection walks the root container's member table whole, empty
    // entries too, and one an earlier test filled took a budgeted step's
    // share before any other root was traced; a remembered set an earlier
    // join made large took in the next join's sets with no new set made.
    FitTable(GCRootContainer_Get()->registered);
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) FitTable(GC_Generation(g)->remembered);
    GC_RegisterRootEnumerator(EnumerateRoots, this);
    m_baseline = GC_LiveObjectCount();
}

void GCTest::TearDown() {
    m_roots.clear();
    GameRunning = false;
    CollectFully(4);
    EXPECT_EQ(GC_LiveObjectCount(), m_baseline) << "objects outlived their last reference";
    GC_UnregisterRootEnumerator(EnumerateRoots, this);
    GC_SetCurrentGeneration(0);
}

void GCTest::EnumerateRoots(void* context) {
    for (ZZObjectBase* object : static_cast<GCTest*>(context)->m_roots) GC_AddRoot(object);
}

ZZObjectBase* GCTest::NewStruct() {
    RValue v;
    RValue_NewStruct(&v);
    return v.obj;
}

void GCTest::Link(ZZObjectBase* from, const char* name, ZZObjectBase* value) { from->AddObject(name, value); }

void GCTest::Unlink(ZZObjectBase* from, const char* name) { from->AddNull(name); }

void GCTest::NewArrayOf(RValue* out, const std::vector<ZZObjectBase*>& elements) {
    RValue_NewArray(out);
    GCTempRoot root(out->arr->thing);
    for (size_t i = 0; i < elements.size(); ++i) {
        RValue element;
        element.obj = elements[i];
        element.flags = 0;
        element.kind = KIND_OBJECT;
        Array_WriteSlot(out, &element, nullptr, static_cast<int32_t>(i));
    }
}

void GCTest::LinkArray(ZZObjectBase* from, const char* name, RValue* arrayValue) {
    from->AddValue(name, arrayValue);
    RValue_Free(arrayValue);
}

CWeakRef* GCTest::Watch(ZZObjectBase* target) {
    CWeakRef* observer = CWeakRef_Create(target);
    Root(observer);
    return observer;
}

void GCTest::Unroot(ZZObjectBase* object) {
    m_roots.erase(std::remove(m_roots.begin(), m_roots.end(), object), m_roots.end());
}

void GCTest::CollectFully(int32_t index) {
    GCStats stats;
    for (int i = 0; i < 8; ++i) {
        GC_Step(index);
        GC_GetStats(&stats);
        if (stats.collectedThisStep) break;
    }
    // Let the collector thread free its batch and take its lists back.
    GCThread_WaitAndFlush();
}

int32_t GCTest::StepUntilCollected(int32_t limit) {
    GCStats stats;
    for (int32_t steps = 1; steps <= limit; ++steps) {
        GC_Step(-1);
        GC_GetStats(&stats);
        if (stats.collectedThisStep) return steps;
    }
    return -1;
}

void GCModeTest::SetUp() {
    GCTest::SetUp();
    if (GetParam()) GC_StartThread();
    GC_SetMultithreaded(GetParam());
}

void GCModeTest::TearDown() {
    GCTest::TearDown();
    GC_SetMultithreaded(false);
}

void GCModeTest::StepAtTheFloor() {
    GC_SetTargetFrameTime(0);
    g_GC.ceilingAfter = 0;
    g_GC.workEstimate = 0.0f;
    g_GC.previousLive = GC_LiveObjectCount();
}

void GCModeTest::WaitForTheThread() {
    while (!GCThread_Idle()) sched_yield();
}

void GCModeTest::ExpectAllFreedBackTo(int32_t baseline) {
    GC_SetTargetFrameTime(1000000000);
    g_GC.ceilingAfter = GCState{}.ceilingAfter;
    CollectFully(0);
    GCThread_WaitAndFlush();
    EXPECT_EQ(GC_LiveObjectCount(), baseline);
    EXPECT_EQ(g_GCHandOver.count, 0);
    EXPECT_EQ(GCHandOver_BehindHoldersWaiting(), 0);
    GC_SetTargetFrameTime(100);
}

void GCModeTest::MakeDropped(int count, bool holdsArray) {
    for (int i = 0; i < count; ++i) {
        ZZObjectBase* made = NewStruct();
        if (!holdsArray) continue;
        RValue array;
        NewArrayOf(&array, {});
        GCTempRoot hold(made);
        LinkArray(made, "a", &array);
    }
}

void GCTest::StepSlowly() {
    GC_SetTargetFrameTime(0);
    // A starved test process would otherwise reach the ceiling of its steps
    // and do less than their least work.
    g_GC.ceilingAfter = INT64_MAX / 2;
    g_GC.workEstimate = 0.0f;
    g_GC.previousLive = GC_LiveObjectCount();
}

bool GCTest::StepInto(int32_t phase) {
    for (int i = 0; i < 100000; ++i) {
        GC_Step(-1);
        if (GC_CollectedThisStep()) return false;
        if (g_GC.state == GC_STATE_IN_PROGRESS && g_GC.phase == phase) return true;
    }
    return false;
}
