/*
 * Registers each new sequence object with the collector and stamps it, then frees it directly or
 * through a deferred list.
 */
#include "Files/Sequence/SequenceBase.h"

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"

SequenceEditCounters g_SequenceEdits;

CSequenceBaseClass::CSequenceBaseClass(int32_t kind) : ZZObjectBase(0, KIND_UNSET) {
    objectKind = kind;
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
    // With the counter at 5, both stamps become 5 and it moves to 6, so the first HasChangedSince
    // rebuilds.
    changeStamp = cacheStamp = Sequence_TakeStamp();
}

void CSequenceBaseClass::Free() {
    ClearWeakRefs();
    FreeContents(this, nullptr);
    delete this;
}

void CSequenceBaseClass::FreeDeferred(DeferredFreeList* list) {
    FreeContents(this, list);
    delete this;
}
