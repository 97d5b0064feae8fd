// One collection of generations 0 to i, spread over steps: marking from the
// remembered set and the root list under the step's time budget, then (once
// marking is done and the collector thread is idle) dispose handlers, sweep,
// promotion and compaction in a single step.
#include <climits>

#include "Files/Code/GCCollector.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/GCSweep.h"
#include "Files/Instance/ZZObjectBase.h"

namespace {
void BeginCollection(int32_t index) {
    g_GC.index = index;
    ++g_GC.epoch;
    GC_Generation(index)->timeMicros = 0;
    int32_t low = INT_MAX, highest = -1;
    for (int32_t g = 0; g <= index; ++g) {
        const GCGeneration* generation = GC_Generation(g);
        if (generation->lowestSlot < low) low = generation->lowestSlot;
        if (generation->highestSlot > highest) highest = generation->highestSlot;
    }
    if (highest < 0) {
        g_GC.low = g_GC.high = 0;
    } else {
        g_GC.low = low;
        g_GC.high = highest + 1;
    }
    GCGrey_Reset();
    g_GC.state = GC_STATE_IN_PROGRESS;
    g_GC.marked = 0;
    g_GC.followed = index;
    const GCRememberedSet* remembered = GC_Generation(index)->remembered;
    for (uint32_t e = 0; e < remembered->Capacity(); ++e) {
        const GCRememberedSet::Entry& entry = remembered->EntryAt(e);
        if (entry.hash != 0) ZZObjectBase::QueueMark(entry.key, nullptr, true);
    }
}

void QueueRootList(int32_t index) {
    GCGeneration* generation = GC_Generation(index);
    generation->ClearObjectList();
    GCRoots_Enumerate(index);
    for (int32_t r = 0; r < generation->objectCount; ++r)
        ZZObjectBase::QueueMark(generation->objects[r], nullptr, true);
}

void UpdateWorkEstimate() {
    const int32_t live = g_GCTable.live;
    if (g_GC.previousLive >= 0) {
        int32_t growth = live - g_GC.previousLive;
        if (growth < 0) growth = 0;
        g_GC.workEstimate = 0.02f * 3.0f * static_cast<float>(growth) + 0.98f * g_GC.workEstimate;
    }
    g_GC.previousLive = live;
}

void AddStepTime(int32_t index) { GC_Generation(index)->timeMicros += GC_Clock() - g_GC.stepStart; }
}  // namespace

void GC_CollectGenerations(int32_t index, int32_t step, bool noBudget) {
    if (index < 0 || index >= GC_GENERATION_COUNT) return;
    if (!GCTable_Ensure()) return;
    const bool continuing = g_GC.state != GC_STATE_IDLE;
    if (!GCMarkBits_Prepare(!continuing)) return;
    g_GC.stepStart = GC_Clock();
    g_GC.deadline = g_GC.stepStart + g_GC.budget;
    if (!continuing) BeginCollection(index);
    index = g_GC.index;

    QueueRootList(index);
    UpdateWorkEstimate();
    if (!GCGrey_Trace(!noBudget)) {
        AddStepTime(index);
        return;
    }

    if (!GCThread_Idle()) {
        if (!noBudget) {
            AddStepTime(index);
            return;
        }
        GCThread_WaitAndFlush();
    } else if (g_GC.multithreaded) {
        GC_FlushDeferredLists();
    }
    if (g_GC.requestedMultithreaded != g_GC.multithreaded) {
        g_GC.multithreaded = g_GC.requestedMultithreaded;
        if (!g_GC.multithreaded) GCHandOver_DeleteHolders();
    }
    g_GC.followed = GC_ALL_GENERATIONS;

    if (GCSweep_RunDisposeHandlers(index)) {
        g_GC.state = GC_STATE_DISPOSED;
        g_GC.low = g_GC.high = 0;
        AddStepTime(index);
        return;
    }
    GCSweepResult result = GCSweep_Sweep(index);
    if (g_GCHandOver.count > 0)
        GCHandOver_Submit();
    else
        g_GCHandOver.workTime.store(0, std::memory_order_relaxed);
    GCSweep_PromoteRememberedSets(index);
    if (index > 1 ||
        (result.survivors > 0 && double(g_GC.high - g_GC.low) / double(result.survivors) > 2.0))
        GCSweep_CompactAndPromote(index);
    GCSweep_RecordStatistics(index, step, result.freed);
    g_GC.state = GC_STATE_IDLE;
    g_GC.low = g_GC.high = 0;
    g_GC.collectedThisStep = true;
}
