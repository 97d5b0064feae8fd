#include "Files/Instance/CWeakRef.h"

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueRoutines.h"
#include "Files/Base/ErrorHook.h"
#include "Platform/MemoryManager.h"

namespace {
// The "ref" getter: the target as an object value, undefined once it is gone.
void RefGetter(CInstance* self, CInstance*, RValue* result, int argc, RValue** args) {
    if (argc > 0 && args[0]->v64 != NO_INDEX) {
        ErrorHook_Report("trying to index a property which is not an array");
        return;
    }
    ZZObjectBase* target = static_cast<CWeakRef*>(ObjectOf(self))->LiveTarget();
    if (!target) {
        RValue_InitUndefined(result);
        return;
    }
    result->obj = target;
    result->flags = 0;
    result->kind = KIND_OBJECT;
}
}  // namespace

CWeakRef::CWeakRef() : ZZObjectBase(0, KIND_UNSET) {
    objectKind = OBJKIND_WEAKREF;
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
    className = "WeakRef";
    getOwnProperty = g_ValueRoutines.getOwnProperty;
    deleteProperty = g_ValueRoutines.deleteProperty;
    defineOwnProperty = g_ValueRoutines.defineOwnProperty;
    AddNativeProperty(this, "ref", false, RefGetter, nullptr, 0);
}

CWeakRef* CWeakRef_Create(ZZObjectBase* target) {
    auto* weakRef = new CWeakRef();
    if (target) {
        weakRef->SetTarget(target);
        ZZObjectBase::AddWeakRef(target, weakRef);
    }
    return weakRef;
}

ZZObjectBase* CWeakRef::LiveTarget() const {
    // A target the collection in progress found dead is freed by a later
    // slice of its sweep; handing it out now would let a script keep it.
    return target && !GC_AwaitingSweep(target) ? target : nullptr;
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
