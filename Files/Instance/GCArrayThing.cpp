#include "Files/Instance/GCArrayThing.h"

#include <cstring>
#include <new>

#include "Files/Code/DeferredFreeList.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueArray.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Platform/MemoryManager.h"

GCArrayThing::GCArrayThing() : ZZObjectBase(0, KIND_UNSET), array(&record_) {
    objectKind = OBJKIND_ARRAY;
    record_.thing = this;
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
}

// The block comes from the memory manager with the holder's part
// zero-filled, as the block of every object made with new is, so deleting
// the holder frees it with its items.
GCArrayThing* GCArrayThing::CreateWithItems(int32_t length, bool clearItems) {
    const uint64_t bytes = sizeof(GCArrayThing) + sizeof(RValue) * uint64_t(length);
    void* block = MemoryManager::AllocRaw(bytes, clearItems);
    if (block == nullptr) return nullptr;
    if (!clearItems) std::memset(block, 0, sizeof(GCArrayThing));
    auto* holder = new (block) GCArrayThing();
    holder->madeWithItems_ = true;
    holder->record_.items = holder->InlineItems();
    holder->record_.length = length;
    holder->record_.capacity = length;
    return holder;
}

GCArrayThing::~GCArrayThing() {
    for (int32_t i = 0; i < record_.length; ++i) RValue_Free(&record_.items[i]);
    if (!HoldsItemsInline()) MemoryManager::Free(record_.items);
    record_.items = nullptr;
    record_.length = 0;
}

bool GCArrayThing::Mark(uint32_t* bits, int32_t bitCount) {
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    for (int32_t i = 0; i < array->length; ++i) GC_MarkValue(&array->items[i], this);
    return true;
}

// Weak references to it are cleared first, as for every other object freed
// on the main thread, so that none is left pointing at freed memory.
void GCArrayThing::Free() {
    ClearWeakRefs();
    FreeContents(this, nullptr);
    delete this;
}

void GCArrayThing::FreeDeferred(DeferredFreeList* list) {
    FreeContents(this, list);
    for (int32_t i = 0; i < array->length; ++i) {
        RValue* element = &array->items[i];
        uint32_t kind = element->kind & KIND_MASK;
        if (list && (kind == KIND_STRING || kind == KIND_ARRAY))
            list->QueueCell(element, false);
        else
            RValue_Free(element);
    }
    array->length = 0;
    array->capacity = 0;
    freedDeferred_.store(list != nullptr, std::memory_order_relaxed);
    if (list)
        list->QueueHolder(this);
    else
        delete this;
}
