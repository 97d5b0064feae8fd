/*
 * Ties a sprite's nine-slice and sequence to the garbage collector. SetNineSlice creates a proxy
 * when collection is enabled, and the collector reaches the slice through the proxy's Mark. A
 * sequence needs no proxy, as SetSequence roots it directly.
 */
#include "Files/Sprite/Sprite_GCProxy.h"

#include "Files/Code/GCCollector.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite_Class.h"

Sprite_GCProxy::Sprite_GCProxy(CSprite* owner_) : ZZObjectBase(0, KIND_UNSET), owner(owner_) {
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
    objectKind = OBJKIND_GCPROXY;
    GCRootContainer_Add(this);
}

bool Sprite_GCProxy::Mark(uint32_t* bits, int32_t bitCount) {
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    // The slice is read through the owner at each marking, so replacing it needs no change to the
    // proxy.
    if (owner != nullptr && owner->nineSlice != nullptr) QueueMark(owner->nineSlice, this, false);
    return true;
}

void Sprite_GCProxy::Free() {
    FreeContents(this, nullptr);
    delete this;
}

void Sprite_GCProxy::FreeDeferred(DeferredFreeList* list) {
    FreeContents(this, list);
    delete this;
}

// Does not delete the proxy; Free or FreeDeferred does that later. With the owner cleared, a late
// Mark cannot touch a sprite that is gone.
void Sprite_GCProxy::Detach() {
    owner = nullptr;
    GCRootContainer_Remove(this);
}

// A nine-slice may be shared with other sprites and held by scripts, so a
// sprite never destroys one: dropping it leaves it to the collector.
void CSprite::SetNineSlice(CNineSliceData* slice) {
    if (slice == nullptr) {
        if (gcProxy != nullptr) gcProxy->Detach();
        gcProxy = nullptr;
        nineSlice = nullptr;
        return;
    }
    if (gcProxy == nullptr && GC_IsEnabled()) gcProxy = new Sprite_GCProxy(this);
    nineSlice = slice;
    if (gcProxy != nullptr) GC_WriteBarrier(gcProxy, slice);
}

void CSprite::SetSequence(CSequence* own) {
    // The old sequence loses its root before the pointer to it is overwritten.
    if (sequence != nullptr) GCRootContainer_Remove(sequence);
    sequence = own;
    if (own != nullptr) GCRootContainer_Add(own);
}
