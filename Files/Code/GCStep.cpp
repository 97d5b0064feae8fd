// The collector's step: continues a collection in progress under the frame's
// budget, or starts the next one, choosing the generation from the statistics
// of the last completed collection.
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "QuoxelCommandLine.h"

namespace {
// Escalation thresholds of the automatic generation choice.
constexpr int32_t CHEAP_MARKED_COUNT = 200;
constexpr int64_t CHEAP_COLLECTION_MICROS = 500;
constexpr double SURVIVOR_GROWTH = 2.0;
constexpr double FREED_PER_MARKED = 4.0;
constexpr double RATIO_QUOTIENT = 0.5;
constexpr float RATIO_GROWTH = 1.1f;
constexpr double TIME_RATIO = 2.0;

// A shrink only starts here: the set moves to its smaller table over later
// operations, and a little at every step.
void ShrinkRememberedSets(int32_t target) {
    for (int32_t g = 0; g < target && g < GC_GENERATION_COUNT; ++g) {
        GCRememberedSet* set = GC_Generation(g)->remembered;
        if (set->Capacity() > 16 && set->Capacity() > 16 * set->Count()) set->ShrinkTo(16);
    }
}

void AdvanceRememberedSets() {
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) GC_Generation(g)->remembered->Advance();
}

void Escalate(int32_t t) {
    int32_t next = t + 1;
    if (next >= 4) {
        next = 3;
        GCGeneration* oldest = GC_Generation(3);
        oldest->markedSample = oldest->markedCount;
    }
    g_GC.target = next;
}

void ChooseNextTarget(int32_t t) {
    GCGeneration* record = GC_Generation(t);
    const double marked = record->markedCount;
    const double freed = record->freedCount;
    const double sampleSurvivors = double(record->markedSample) - double(record->firstFreed);
    if (record->markedCount <= CHEAP_MARKED_COUNT && record->timeMicros <= CHEAP_COLLECTION_MICROS) {
        g_GC.target = 0;
    } else if (sampleSurvivors > 0 && (marked - freed) / sampleSurvivors > SURVIVOR_GROWTH) {
        Escalate(t);
    } else if (t <= 2 && record->markedCount > 0) {
        const float ratio = record->ratio;
        if (ratio == 0.0f) {
            Escalate(t);
        } else if (ratio > 0.0f) {
            const double freedPerMarked = freed / marked;
            if (freedPerMarked < FREED_PER_MARKED && freedPerMarked / ratio < RATIO_QUOTIENT) Escalate(t);
            record->ratio = ratio * RATIO_GROWTH;
        }
    } else if ((t == 1 || t == 2) && GC_Generation(t - 1)->timeMicros > 0) {
        if (double(record->timeMicros) / double(GC_Generation(t - 1)->timeMicros) > TIME_RATIO)
            Escalate(t);
        else
            g_GC.target = 0;
    } else if (t >= 3) {
        // A full collection that shows no growth goes back to the young
        // generations; staying at 3 would make every later collection a
        // full one, and on a large heap the churn of a whole full cycle
        // would pile up between them.
        g_GC.target = 0;
    }
}
}  // namespace

void GC_Step(int32_t generation) {
    g_GC.collectedThisStep = false;
    if (!GC_IsEnabled() && !g_GC.forced) return;
    AdvanceRememberedSets();
    int32_t t;
    if (generation == -1 && !g_GC.forced) {
        t = g_GC.target;
        if (g_GC.state != GC_STATE_IDLE) {
            GC_CollectGenerations(t, g_GC.stepCounter, false);
        } else {
            ShrinkRememberedSets(t);
            GC_CollectGenerations(t, g_GC.stepCounter, false);
        }
    } else {
        // An explicit or forced step abandons the collection in progress;
        // one that has begun freeing finishes first.
        GC_FinishCollection();
        t = g_GC.forced ? g_GC.target : generation;
        g_GC.forced = false;
        if (t < 0 || t >= GC_GENERATION_COUNT) return;
        g_GC.target = t;
        ShrinkRememberedSets(t);
        GC_CollectGenerations(t, g_GC.stepCounter, true);
    }
    switch (g_GC.state) {
    case GC_STATE_DISPOSED:
        g_GC.lastCompleted = t;
        ++g_GC.stepCounter;
        g_GC.state = GC_STATE_IDLE;
        return;
    case GC_STATE_IN_PROGRESS: return;
    default: break;
    }
    g_GC.lastCompleted = t;
    ChooseNextTarget(t);
    ++g_GC.stepCounter;
}

void GC_Collect() {
    if (g_Headless || g_GC.collecting) return;
    g_GC.collecting = true;
    const bool enabled = g_GC.enabled;
    g_GC.enabled = true;
    GC_Step(4);
    GCThread_WaitAndFlush();
    g_GC.enabled = enabled;
    g_GC.collecting = false;
}
