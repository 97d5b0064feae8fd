// The write barrier: while a collection runs it keeps newly referenced
// objects from being swept, and it records references from older
// generations to younger ones in the younger generation's remembered set.
#include "Files/Instance/GCWriteBarrier.h"

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/RValueArray.h"
#include "Platform/MainThread.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/GCWriteBarrierInline.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Platform/MemoryManager.h"

namespace {
bool InCollectedRange(const ZZObjectBase* object) {
    return object->gcSlot >= GC_CollectSlotLow() && object->gcSlot < GC_CollectSlotHigh();
}

// A white object of the collected range that the markers would follow.
bool CollectableAndWhite(const ZZObjectBase* value) {
    return InCollectedRange(value) && value->markEpoch != GC_CurrentEpoch() &&
           value->generation <= GC_HighestFollowedGeneration();
}
}  // namespace

// The barrier's work for a store that a collection in progress may need to
// see or that puts a younger object into an older container. Kept out of
// the barrier so that the stores that need none of it save no registers.
[[gnu::noinline]] void GC_RecordStore(ZZObjectBase* container, ZZObjectBase* value) {
    bool queued = false;
    bool collecting = GC_CollectionInProgress();
    if (collecting && CollectableAndWhite(value) &&
        (container->markEpoch == GC_CurrentEpoch() || !InCollectedRange(container))) {
        ZZObjectBase::QueueMark(value, container, true);
        queued = true;
    }
    // The container may still be promoted by the collection in progress
    // (before or after the remembered sets move up): it is remembered as
    // the generation it may get.
    int32_t containerGeneration = container->generation;
    if (containerGeneration <= GC_PromotingThrough()) ++containerGeneration;
    if (containerGeneration <= value->generation || (container->flags & OBJFLAG_LOCALS_HOME) != 0) return;
    GCGeneration* younger = GC_Generation(value->generation);
    if (younger) GC_RememberObject(younger->remembered, value);
    if (collecting && !queued && CollectableAndWhite(value)) ZZObjectBase::QueueMark(value, container, true);
    for (int32_t g = value->generation + 1; g < containerGeneration; ++g)
        if (GCGeneration* between = GC_Generation(g)) GC_RememberObject(between->remembered, container);
}

void GC_WriteBarrier(ZZObjectBase* container, ZZObjectBase* value) {
    CheckMainThread("You are copying a struct/array to another struct/array or a data structure on a thread");
    if (!container || !value) return;
    // Outside a collection only an object stored into an older container
    // (not a shared locals object) has anything to record: most stores end here.
    if (GC_StoreNeedsRecord(container, value)) GC_RecordStore(container, value);
}

ZZObjectBase* GC_ValueObject(const RValue* value) {
    switch (value->kind & KIND_MASK) {
    case KIND_ARRAY: return value->arr ? value->arr->thing : nullptr;
    case KIND_OBJECT:
    case KIND_ACCESSOR: return value->obj;
    default: return nullptr;
    }
}

void GC_QueueValue(const RValue* value) {
    if (ZZObjectBase* object = GC_ValueObject(value)) ZZObjectBase::QueueMark(object, nullptr, false);
}

void GC_MarkValue(const RValue* value, ZZObjectBase* container) {
    if (ZZObjectBase* object = GC_ValueObject(value)) ZZObjectBase::QueueMark(object, container, false);
}

void GC_MarkValueVisited(const RValue* value, uint32_t* bits, int32_t bitCount) {
    uint32_t kind = value->kind & KIND_MASK;
    if ((kind == KIND_OBJECT || kind == KIND_ACCESSOR) && value->obj) value->obj->MarkVisited(bits, bitCount);
}

void GC_CollectValueRef(const RValue* value, GCPointerList* list) {
    uint32_t kind = value->kind & KIND_MASK;
    if ((kind != KIND_OBJECT && kind != KIND_ACCESSOR) || !value->obj) return;
    if (list->count == list->capacity) {
        int32_t grown = list->capacity ? list->capacity * 2 : 1;
        auto** items = static_cast<ZZObjectBase**>(
            MemoryManager::ReAlloc(list->items, sizeof(ZZObjectBase*) * grown, __FILE__, __LINE__));
        if (!items) return;
        list->items = items;
        list->capacity = grown;
    }
    list->items[list->count++] = value->obj;
}
