#include "Files/Instance/CWeakRef.h"

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Platform/MemoryManager.h"

CWeakRef::CWeakRef() : ZZObjectBase(0, KIND_UNSET) {
    objectKind = OBJKIND_WEAKREF;
    className = "WeakRef";
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
}

void CWeakRef::SetTarget(ZZObjectBase* newTarget) {
    if (newTarget == target) return;
    if (target) RemoveWeakRef(target, this);
    target = newTarget;
}

void CWeakRef::Free() {
    ClearWeakRefs();
    FreeContents(this, nullptr);
    delete this;
}

void CWeakRef::FreeDeferred(DeferredFreeList* list) {
    FreeContents(this, list);
    delete this;
}

void CWeakRef::ClearWeakRefs() {
    if (target) RemoveWeakRef(target, this);
    target = nullptr;
    ZZObjectBase::ClearWeakRefs();
}
