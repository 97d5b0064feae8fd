#pragma once
// A weak reference: a "WeakRef" struct whose "ref" property yields its target
// while the target lives and undefined after; the target field is nulled
// when the collector frees the target.
#include "Files/Instance/ZZObjectBase.h"

class CWeakRef : public ZZObjectBase {
public:
    ZZObjectBase* target = nullptr;

    CWeakRef();
    void ClearTarget() { target = nullptr; }
    // The target while it lives: null once it is collected, and already
    // while the collector has found it dead but not freed it yet.
    ZZObjectBase* LiveTarget() const;
    // Unregisters from the old target when the target changes; registering
    // with the new one is the caller's step (ZZObjectBase::AddWeakRef).
    void SetTarget(ZZObjectBase* newTarget);

    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;
    void ClearWeakRefs() override;
};

// A new weak reference to the target, registered with it (null target: a
// weak reference that reads undefined).
CWeakRef* CWeakRef_Create(ZZObjectBase* target);
