// The collector's process-wide state and the small services objects and the
// write barrier read from it.
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/GCRememberedJoin.h"
#include "Files/Code/RValueRoutines.h"
#include "Files/Support/Linux/Timing.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Option/Options.h"

GCState g_GC;

namespace {
GCGeneration g_generations[GC_GENERATION_COUNT];
bool g_generationsReady = false;
}  // namespace

int64_t GC_Clock() { return Timing_Time(); }

int32_t GC_CurrentGeneration() { return g_GC.currentGeneration; }
void GC_SetCurrentGeneration(int32_t generation) { g_GC.currentGeneration = generation; }
uint32_t GC_CurrentEpoch() { return g_GC.epoch; }

namespace {
// The generations are made on their first use; every new object asks for
// its generation, so the making stays out of that path.
[[gnu::noinline, gnu::cold]] void MakeGenerations() {
    for (int32_t i = 0; i < GC_GENERATION_COUNT; ++i) g_generations[i].Init(i);
    g_generationsReady = true;
}
}  // namespace

GCGeneration* GC_Generation(int32_t index) {
    if (index < 0 || index >= GC_GENERATION_COUNT) return nullptr;
    if (__builtin_expect(!g_generationsReady, 0)) MakeGenerations();
    return &g_generations[index];
}

void GC_PlaceNewObject(ZZObjectBase* object) {
    const int32_t slot = GC_AllocObjectSlot(object);
    object->gcSlot = slot;
    object->generation = g_GC.currentGeneration;
    if (GCGeneration* g = GC_Generation(object->generation)) g->ExtendSlotRange(slot);
}

bool GC_CollectionInProgress() { return GCState_Collecting(); }

bool GC_AwaitingSweep(const ZZObjectBase* object) {
    if (g_GC.state != GC_STATE_IN_PROGRESS || g_GC.phase != GC_PHASE_SWEEP) return false;
    const int32_t s = object->gcSlot;
    return s >= g_GC.cursor && s < g_GC.high && object->generation <= g_GC.index && !GCMarkBits_Test(s);
}
int32_t GC_CollectSlotLow() { return g_GC.low; }
int32_t GC_CollectSlotHigh() { return g_GC.high; }
int32_t GC_HighestFollowedGeneration() { return g_GC.followed; }
int32_t GC_PromotingThrough() { return g_GC.state == GC_STATE_IN_PROGRESS ? g_GC.index - 2 : -1; }

bool GC_TakeForceByte() {
    bool forced = g_GC.forceByte;
    g_GC.forceByte = false;
    return forced;
}

void GC_CountMarked() { ++g_GC.marked; }
int32_t GC_DisposeSlotId() { return g_GC.disposeSlotId; }
bool GC_GameRunning() { return *g_ValueRoutines.gameRunning; }

void GC_RequestCollect() {
    if (g_Headless) return;
    g_GC.forced = true;
    g_GC.target = 3;
}

void GC_Enable(bool enabled) { g_GC.enabled = enabled; }
bool GC_IsEnabled() { return g_GC.enabled && !g_Headless; }
void GC_SetTargetFrameTime(int64_t microseconds) { g_GC.budget = microseconds < 0 ? 0 : microseconds; }
int64_t GC_GetTargetFrameTime() { return g_GC.budget; }
void GC_SetMultithreaded(bool multithreaded) { g_GC.requestedMultithreaded = multithreaded; }
bool GC_IsMultithreaded() { return g_GC.multithreaded; }

bool GC_CollectedThisStep() { return g_GC.collectedThisStep; }

void GC_GetStats(GCStats* out) {
    *out = GCStats{};
    if (g_GC.lastCompleted >= 0) {
        const GCGeneration* g = GC_Generation(g_GC.lastCompleted);
        out->objectsTouched = g->markedCount;
        out->objectsCollected = g->freedCount;
        out->traversalTime = g->timeMicros;
    }
    out->collectionTime = g_GCHandOver.workTime.load(std::memory_order_relaxed);
    out->frame = g_GC.stepCounter;
    out->generationCollected = g_GC.lastCompleted;
    out->generationCount = GC_GENERATION_COUNT;
    for (int32_t i = 0; i < g_GCTable.capacity; ++i) {
        const ZZObjectBase* object = GCTable_Get(i);
        if (object && object->generation >= 0 && object->generation < GC_GENERATION_COUNT)
            ++out->liveObjects[object->generation];
    }
    out->markedSoFar = g_GC.marked;
    out->collectedThisStep = g_GC.collectedThisStep;
    out->state = g_GC.state;
    out->phase = g_GC.phase;
    out->nextTarget = g_GC.target;
    out->workEstimate = g_GC.stepMinimum;
}

void GC_GetStepProfile(GCStepProfile* out) { *out = g_GC.profile; }

void GC_ForgetObject(ZZObjectBase* object) {
    if (!object) return;
    // A set still to join loses the object like any other, except the one
    // the join walks: a removal shifts entries, and one shifted behind the
    // walk would be missed, so that join is finished first.
    if (g_GC.joining && g_GC.joining->Contains(object)) {
        if (g_GC.joinCursor > 0)
            GCJoin_Finish();
        else
            g_GC.joining->Remove(object);
    }
    if (g_GC.joiningNext) g_GC.joiningNext->Remove(object);
    // While a collection promotes, an object's remembered set may already
    // have moved up a generation before the object itself has.
    for (int32_t g = 0; g <= object->generation + 1 && g < GC_GENERATION_COUNT; ++g)
        GC_Generation(g)->remembered->Remove(object);
}
