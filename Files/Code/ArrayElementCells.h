#pragma once
// The element cells the VM's fast element handlers work on in place. Each
// gives a cell only where the general element access (Array_AccessElement,
// Array_SetElement) would reach that same cell with nothing else to do: no
// owner to take, no copy on write, no growth beyond the one a store makes,
// no array to create, no property to call. Otherwise it gives null and
// changes nothing, and the handler runs the general path. Also the move of
// a value into an item of a new array, which the mapping built-ins make.
#include <cstdint>

#include "Files/Code/ArrayGrow.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/VM_FusedOperands.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/GCWriteBarrier.h"

// Element `index` of the array a variable cell holds, for a read: the array
// has its owner already and the index lies inside it.
inline const RValue* ArrayCell_ElementToRead(const RValue* arrayCell, int32_t index) {
    if (RValue_Kind(arrayCell) != KIND_ARRAY) return nullptr;
    const RValueArray* record = arrayCell->arr;
    if (record == nullptr || record->owner == 0 || index < 0 || index >= record->length) return nullptr;
    return &record->items[index];
}

// Whether the running code writes the array in place (copy on write does not
// copy it first).
inline bool ArrayCell_WritesInPlace(const RValueArray* record) {
    return !g_ArrayCopyOnWrite || record->owner == CurrentArrayOwner;
}

// Element `index` of the array a variable cell holds, for a write access
// that hands the element out as the array a further index goes into: the
// running code owns the array, the index lies inside it and the element is
// an array already.
inline RValue* ArrayCell_ElementToAccess(const RValue* arrayCell, int32_t index) {
    if (RValue_Kind(arrayCell) != KIND_ARRAY) return nullptr;
    RValueArray* record = arrayCell->arr;
    if (record == nullptr || record->owner == 0 || !ArrayCell_WritesInPlace(record) || index < 0 ||
        index >= record->length) {
        return nullptr;
    }
    RValue* element = &record->items[index];
    return RValue_Kind(element) == KIND_ARRAY ? element : nullptr;
}

// The array a variable cell holds when a store may write it where it is:
// an array, not immutable, and not one the store would copy first.
[[gnu::always_inline]] inline RValueArray* ArrayCell_RecordWrittenInPlace(const RValue* arrayCell) {
    if (RValue_Kind(arrayCell) != KIND_ARRAY) return nullptr;
    RValueArray* record = arrayCell->arr;
    if (record == nullptr || (record->flags & RVARRAY_IMMUTABLE) != 0) return nullptr;
    if (g_ArrayCopyOnWrite && record->owner != CurrentArrayOwner && record->refCount != 1) return nullptr;
    return record;
}

// Element `index` of the array a variable cell holds, for the store of a
// plain value: an array the store would not copy first, not immutable, the
// element a plain value or past the end (the array grows to it, its new
// elements the number 0). Takes the array's owner as the store would.
inline RValue* ArrayCell_ElementToStore(RValue* arrayCell, int32_t index) {
    RValueArray* record = ArrayCell_RecordWrittenInPlace(arrayCell);
    if (record == nullptr || index < 0) return nullptr;
    if (index < record->length) {
        if (!VM_IsPlainValue(&record->items[index])) return nullptr;
    } else if (index == record->length && index < record->capacity && index < g_ArrayLengthLimit) {
        // An append into the storage's spare room, as Array_GrowTo makes it
        // (the new element the number 0), without the call: filling an
        // array from its start appends at every store.
        record->items[index] = RValue{};
        record->length = index + 1;
    } else if (!Array_GrowTo(record, int64_t(index) + 1)) {
        return nullptr;
    }
    if (record->owner == 0) record->owner = CurrentArrayOwner;
    return &record->items[index];
}

// A value a store moves into a plain element as it stands: no array or
// object (those take owners and write barriers), no pointer, not unset.
inline bool ArrayCell_MovesIn(const RValue* value) {
    return VM_IsPlainValue(value) && !RValue_IsPtr(value);
}

// Moves a value the caller owns into item `index` of a new result array
// (whose items are numbers, holding nothing, so none is released): the item
// takes over its references, and the write barrier learns what the array
// now refers to. In line: a built-in that maps an array moves every item so.
inline void ArrayItem_TakeValue(RValueArray* record, int32_t index, const RValue& value) {
    RValue* item = &record->items[index];
    *item = value;
    if (RValue_Kind(item) == KIND_OBJECT && item->obj) GC_WriteBarrier(record->thing, item->obj);
    else if (RValue_Kind(item) == KIND_ARRAY && item->arr) GC_WriteBarrier(record->thing, item->arr->thing);
}
