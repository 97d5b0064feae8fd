// Changing an array's length: growth with a report naming the running
// built-in, and shrinking that releases the items cut off.
#include "Files/Code/ArrayGrow.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Instance/GCArrayThing.h"
#include "Platform/MemoryManager.h"

bool Array_GrowOrReport(RValueArray* record, int64_t length) {
    if (Array_GrowTo(record, length)) return true;
    RuntimeError_Report("%s :: cannot make an array of %lld items", Builtin_GetName(CurrentBuiltin),
                        static_cast<long long>(length));
    return false;
}

void Array_Resize(RValueArray* record, int32_t length) {
    if (!record) return;
    if (length < 0) length = 0;
    if (length > record->length) {
        Array_GrowOrReport(record, length);
        return;
    }
    if (length == record->length) return;
    for (int32_t i = length; i < record->length; ++i) {
        if (RValue_NeedsRelease(&record->items[i])) RValue_Release(&record->items[i]);
        RValue_InitUndefined(&record->items[i]);
    }
    // The storage is made to measure; when that fails the larger one stays.
    // Items in the holder's own block stay there, the block's room kept.
    if (record->thing->HoldsItemsInline()) {
        if (length == 0) {
            record->items = nullptr;
            record->capacity = 0;
        }
    } else if (length == 0) {
        MemoryManager::Free(record->items);
        record->items = nullptr;
        record->capacity = 0;
    } else {
        auto* items = static_cast<RValue*>(
            MemoryManager::ReAlloc(record->items, sizeof(RValue) * uint64_t(length), __FILE__, __LINE__));
        if (items) {
            record->items = items;
            record->capacity = length;
        }
    }
    record->length = length;
}
