// The collector's step: continues a collection in progress under the frame's
// budget, or starts the next one, choosing the generation from the statistics
// of the last completed collection.
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCGenerationPolicy.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Instance/ObjectPools.h"
#include "Files/Option/Options.h"

namespace {
// A shrink only starts here: the set moves to its smaller table over later
// operations, and a little at every step.
void ShrinkRememberedSets(int32_t target) {
    for (int32_t g = 0; g < target && g < GC_GENERATION_COUNT; ++g) {
        GCRememberedSet* set = GC_Generation(g)->remembered;
        if (set->Capacity() > 16 && set->Capacity() > 16 * set->Count()) set->ShrinkTo(16);
    }
}

// One share of one resize per step (a share may touch a fresh page, which
// is slow), taking the generations in turn: enough for sets that see no
// insertions to finish theirs.
void AdvanceRememberedSets() {
    static int32_t next = 0;
    for (int32_t k = 0; k < GC_GENERATION_COUNT; ++k) {
        const int32_t g = (next + k) % GC_GENERATION_COUNT;
        GCRememberedSet* set = GC_Generation(g)->remembered;
        if (!set->Resizing()) continue;
        set->Advance();
        next = g + 1;
        return;
    }
}
}  // namespace

void GC_Step(int32_t generation) {
    g_GC.collectedThisStep = false;
    if (!GC_IsEnabled() && !g_GC.forced) {
        // Steps resume later with what was made meanwhile as a new range,
        // and owe only for what is made from then on.
        g_GC.endedLastStep = false;
        g_GC.madeAtLastStep = g_GCTable.made;
        return;
    }
    AdvanceRememberedSets();
    ObjectPools_Trim();
    int32_t t;
    if (generation == -1 && !g_GC.forced) {
        t = g_GC.target;
        if (g_GC.state == GC_STATE_IDLE) ShrinkRememberedSets(t);
        GC_CollectGenerations(t, g_GC.stepCounter, false);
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
    GC_ChooseNextTarget(t);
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
