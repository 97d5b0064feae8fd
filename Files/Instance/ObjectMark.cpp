// The collector's marking hooks of the object base.
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Instance/CWeakRef.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ZZObjectBase.h"

// A slot outside the bitmap is ignored, which covers the -1 of an object without a collector slot.
// Slot 37 sets bit 5 of word 1.
static void SetBit(uint32_t* bits, int32_t bitCount, int32_t slot) {
    if (slot >= 0 && slot < bitCount) bits[slot >> 5] |= 1u << (slot & 31);
}

// Called once per traced object: reads the collection state directly
// rather than through the collector's out-of-line accessors.
bool ZZObjectBase::Mark(uint32_t* bits, int32_t bitCount) {
    GCState& gc = g_GC;
    const bool forced = gc.forceByte;
    // The force is spent before either early return, so it covers this one object and cannot leak
    // into the next call.
    gc.forceByte = false;
    if (!forced && generation > gc.followed) return false;
    // The epoch is stamped before anything is queued: an object reached again, through a cycle or
    // a second owner, stops here and is counted once per epoch.
    if (markEpoch == gc.epoch) return false;
    markEpoch = gc.epoch;
    ++gc.marked;
    flags &= ~OBJFLAG_DISPOSED;
    SetBit(bits, bitCount, gcSlot);
    if (prototype) QueueMark(prototype, this, false);
    if (members) members->ForEachCell([this](RValue* cell) { GC_MarkValue(cell, this); });
    if (slots)
        for (uint32_t i = 0; i < slotCount; ++i) GC_MarkValue(&slots[i], this);
    for (uint32_t i = 0; i < weakRefCount; ++i) QueueMark(weakRefs[i], this, false);
    return true;
}

// Marks this object alone; its children are left to MarkChildrenVisited. The result is true only
// on the first visit of an epoch.
bool ZZObjectBase::MarkVisited(uint32_t* bits, int32_t bitCount) {
    if (markEpoch >= GC_CurrentEpoch()) return false;
    markEpoch = GC_CurrentEpoch();
    SetBit(bits, bitCount, gcSlot);
    return true;
}

void ZZObjectBase::MarkChildrenVisited(uint32_t* bits, int32_t bitCount) {
    if (prototype) prototype->MarkVisited(bits, bitCount);
    if (members)
        members->ForEachCell([bits, bitCount](RValue* cell) { GC_MarkValueVisited(cell, bits, bitCount); });
    if (slots)
        for (uint32_t i = 0; i < slotCount; ++i) GC_MarkValueVisited(&slots[i], bits, bitCount);
}
