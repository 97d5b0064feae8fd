/*
 * Registers each skin object with the collector at construction and ties a reference count to root
 * membership: the Take that leaves 0 adds the root, the Release that returns to 0 removes it.
 */
#include "Files/Animation/SkeletonSkin.h"

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Instance/GCObjectContainer.h"

CSkeletonSkin::CSkeletonSkin(Skel::Skin* runtimeSkin, uint32_t skinGeneration, bool ownsSkin)
    : ZZObjectBase(0, KIND_UNSET), skin(runtimeSkin), dataGeneration(skinGeneration), owns(ownsSkin) {
    objectKind = OBJKIND_SKELETONSKIN;
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
}

CSkeletonSkin::~CSkeletonSkin() { DisposeSkin(); }

void CSkeletonSkin::DisposeSkin() {
    if (owns) delete skin;
    // The null makes a second call harmless: the destructor comes here again after ClearWeakRefs.
    skin = nullptr;
}

void CSkeletonSkin::Free() {
    FreeContents(this, nullptr);
    delete this;
}

void CSkeletonSkin::FreeDeferred(DeferredFreeList* list) {
    FreeContents(this, list);
    delete this;
}

void CSkeletonSkin::ClearWeakRefs() {
    ZZObjectBase::ClearWeakRefs();
    DisposeSkin();
}

void CSkeletonSkin::Take() {
    if (references++ == 0) GCRootContainer_Add(this);
}

void CSkeletonSkin::Release() {
    // A Release at 0 is ignored, so the count cannot go negative.
    if (references > 0 && --references == 0) GCRootContainer_Remove(this);
}
