#include "Files/Code/GCGenerationPolicy.h"

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"

namespace {
constexpr int32_t FULL_AUTOMATIC = 3;
// The young generations are collected alone until their survivors reach
// this share of what the last full collection found alive (and at least
// the minimum, so that a small heap is not examined whole for a handful of
// survivors).
constexpr double SURVIVOR_SHARE = 0.1;
constexpr int32_t SURVIVOR_MINIMUM = 16384;
}  // namespace

// Survivors leave the young generations only through a collection of
// generation 2 or wider, which examines the long-lived objects as well and so
// costs a full collection's time: on a large heap it runs over hundreds of
// frames, during which no young collection can run. The young collections
// run alone while their survivors are few, and a full collection (which
// promotes the most) follows once they are many; a younger collection that
// merely freed little leads to nothing wider, and after a wider one the
// young collections run again.
void GC_ChooseNextTarget(int32_t t) {
    if (t >= FULL_AUTOMATIC - 1) {
        g_GC.target = 0;
        return;
    }
    const int32_t survivors = GC_Generation(t)->markedCount;
    const double share = SURVIVOR_SHARE * double(GC_Generation(FULL_AUTOMATIC)->markedCount);
    g_GC.target = survivors >= SURVIVOR_MINIMUM && survivors >= share ? FULL_AUTOMATIC : 0;
}
