#pragma once
// A weak reference: its target field is nulled when the target is freed.
#include "Files/Instance/ZZObjectBase.h"

class CWeakRef : public ZZObjectBase {
public:
    ZZObjectBase* target = nullptr;

    CWeakRef();
    void ClearTarget() { target = nullptr; }
    // Unregisters from the old target when the target changes; registering
    // with the new one is the caller's step (ZZObjectBase::AddWeakRef).
    void SetTarget(ZZObjectBase* newTarget);

    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;
    void ClearWeakRefs() override;
};
