#include "Files/Instance/GCArrayThing.h"

#include "Files/Code/DeferredFreeList.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueArray.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Platform/MemoryManager.h"

GCArrayThing::GCArrayThing()
    : ZZObjectBase(0, KIND_UNSET),
      array(static_cast<RValueArray*>(MemoryManager::Alloc(sizeof(RValueArray), __FILE__, __LINE__, true))) {
    objectKind = OBJKIND_ARRAY;
    if (array) array->thing = this;
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
}

GCArrayThing::~GCArrayThing() {
    if (!array) return;
    for (int32_t i = 0; i < array->length; ++i) RValue_Free(&array->items[i]);
    MemoryManager::Free(array->items);
    MemoryManager::Free(array);
    array = nullptr;
}

bool GCArrayThing::Mark(uint32_t* bits, int32_t bitCount) {
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    if (array)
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
    if (array) {
        for (int32_t i = 0; i < array->length; ++i) {
            RValue* element = &array->items[i];
            uint32_t kind = element->kind & KIND_MASK;
            if (list && (kind == KIND_STRING || kind == KIND_ARRAY))
                list->QueueCell(element, 0);
            else
                RValue_Free(element);
        }
        array->length = 0;
        array->capacity = 0;
    }
    if (list)
        list->QueueHolder(this);
    else
        delete this;
}
