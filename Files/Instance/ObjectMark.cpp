// The collector's marking hooks of the object base.
#include "Files/Code/GCHooks.h"
#include "Files/Instance/CWeakRef.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ZZObjectBase.h"

static void SetBit(uint32_t* bits, int32_t bitCount, int32_t slot) {
    if (slot >= 0 && slot < bitCount) bits[slot >> 5] |= 1u << (slot & 31);
}

bool ZZObjectBase::Mark(uint32_t* bits, int32_t bitCount) {
    bool forced = GC_TakeForceByte();
    if (!forced && generation > GC_HighestFollowedGeneration()) return false;
    if (markEpoch == GC_CurrentEpoch()) return false;
    markEpoch = GC_CurrentEpoch();
    GC_CountMarked();
    flags &= ~OBJFLAG_DISPOSED;
    SetBit(bits, bitCount, gcSlot);
    if (prototype) QueueMark(prototype, this, false);
    if (members)
        for (uint32_t i = 0; i < members->Capacity(); ++i)
            if (members->EntryAt(i).hash != 0) GC_MarkValue(members->EntryAt(i).value, this);
    if (slots)
        for (uint32_t i = 0; i < slotCount; ++i) GC_MarkValue(&slots[i], this);
    for (uint32_t i = 0; i < weakRefCount; ++i) QueueMark(weakRefs[i], this, false);
    return true;
}

bool ZZObjectBase::MarkVisited(uint32_t* bits, int32_t bitCount) {
    if (markEpoch >= GC_CurrentEpoch()) return false;
    markEpoch = GC_CurrentEpoch();
    SetBit(bits, bitCount, gcSlot);
    return true;
}

void ZZObjectBase::MarkChildrenVisited(uint32_t* bits, int32_t bitCount) {
    if (prototype) prototype->MarkVisited(bits, bitCount);
    if (members)
        for (uint32_t i = 0; i < members->Capacity(); ++i)
            if (members->EntryAt(i).hash != 0) GC_MarkValueVisited(members->EntryAt(i).value, bits, bitCount);
    if (slots)
        for (uint32_t i = 0; i < slotCount; ++i) GC_MarkValueVisited(&slots[i], bits, bitCount);
}
