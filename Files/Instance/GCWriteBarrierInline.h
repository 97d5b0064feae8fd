#pragma once
// The write barrier's test at the store site, for stores that run on the
// main thread by construction (the VM's handlers: the VM runs nowhere else).
// Nearly every store has nothing to record: it then costs a few loads and
// compares instead of a call, and skips the thread check, which the barrier
// itself keeps for the built-ins and containers that other threads may reach.
#include "Files/Code/GCInternal.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ZZObjectBase.h"

// Whether storing `value` into `container` (neither null) gives the barrier
// anything to do: a collection in progress may need to see it, or an older
// container now refers to a younger object. A code unit's shared locals
// object is never remembered (OBJFLAG_LOCALS_HOME), so outside a collection
// a store into it has nothing to record whatever the generations.
[[gnu::always_inline]] inline bool GC_StoreNeedsRecord(const ZZObjectBase* container, const ZZObjectBase* value) {
    if (g_GC.state == GC_STATE_IN_PROGRESS) return true;
    return (container->flags & OBJFLAG_LOCALS_HOME) == 0 && container->generation > value->generation;
}

// GC_WriteBarrier for a store on the main thread into a container that is
// not null: the call only when there is something to record.
[[gnu::always_inline]] inline void GC_WriteBarrierOnMainThread(ZZObjectBase* container, ZZObjectBase* value) {
    if (value != nullptr && GC_StoreNeedsRecord(container, value)) GC_RecordStore(container, value);
}
