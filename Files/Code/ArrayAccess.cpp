// Element access of script arrays for the VM and the built-ins: reads, write
// access (which creates nested arrays), assignment and growth, with copy on
// write when the writer does not own the array.
#include <cstring>

#include "Files/Code/ArrayGrow.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/PropertyObject.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Platform/MemoryManager.h"

// Turns a value and an index into an element cell. Array_AccessElement serves reads and nested
// writes: a write access hands out a pointer to the element, made an array if it was not one, for
// the next index to go into. Array_SetElement first readies the variable's array, then
// Array_WriteSlot grows it and stores. Both grow through Array_GrowTo and leave a failed index in
// ArrayIndexError, without reporting it themselves.
int32_t g_ArrayLengthLimit = ARRAY_MAX_LENGTH;

namespace {
void ReleaseIfNeeded(RValue* v) {
    if (RValue_NeedsRelease(v)) RValue_Release(v);
}

// Owner 0 means unclaimed: the first code to come here claims the array, and a later writer with
// another owner sees the mismatch.
void TakeOwnerIfNone(RValueArray* record) {
    if (record && record->owner == 0) record->owner = CurrentArrayOwner;
}

ZZObjectBase* VariableContainer() { return CurrentVariableOwner ? CurrentVariableOwner : GlobalObject; }

// The number 0 goes into out, so a caller that carries on after false still holds a defined value.
bool FailIndex(RValue* out, RValueArray* record, int32_t index) {
    ArrayIndexError = ArrayIndexErrorRecord{true, index, record ? record->length : 0};
    out->v64 = 0;
    out->kind = KIND_NUMBER;
    return false;
}

// Replaces the array in the value by a copy owned by the current owner.
void CopyForWriter(RValue* arrayValue, ZZObjectBase* container) {
    RValueArray* copy = Array_CopyRange(arrayValue->arr, CurrentArrayOwner, 0, ARRAY_COPY_ALL);
    if (!copy) return;
    arrayValue->arr = copy;
    GC_WriteBarrier(container, copy->thing);
}
}  // namespace

RValue* Array_ResizeStorage(RValueArray* record, int64_t capacity) {
    const uint64_t bytes = sizeof(RValue) * uint64_t(capacity);
    if (!record->thing->HoldsItemsInline())
        return static_cast<RValue*>(MemoryManager::ReAlloc(record->items, bytes, __FILE__, __LINE__));
    // The old items are not freed, being part of the holder's own block. Room past the copied
    // values is left for Array_GrowTo to clear.
    auto* items = static_cast<RValue*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, false));
    if (items) std::memcpy(items, record->items, sizeof(RValue) * uint64_t(record->length));
    return items;
}

bool Array_GrowTo(RValueArray* record, int64_t length) {
    if (length <= record->length) return true;
    if (length > g_ArrayLengthLimit) return false;
    // Storage made for an empty array comes cleared from the memory manager,
    // so an array made at its length is allocated and cleared once.
    const bool cleared = record->items == nullptr;
    if (length > record->capacity) {
        // An array filled by appending grows by half again, so that each new
        // element does not resize the storage; a jump far past the end is
        // made to measure.
        int64_t room = record->length + record->length / 2 + 4;
        // Appending to 10 elements asks for 11, below the room of 10 + 5 + 4 = 19, so the capacity
        // becomes 19; asking for 100 gives exactly 100. Near the limit the exact length is used,
        // so the last allowed elements stay reachable.
        int64_t capacity = length < room && room <= g_ArrayLengthLimit ? room : length;
        RValue* items = Array_ResizeStorage(record, capacity);
        if (!items) return false;
        record->items = items;
        record->capacity = static_cast<int32_t>(capacity);
    }
    // Spare room may hold old contents, such as the undefined values Array_Resize leaves when it
    // shortens inline items, so new elements are zeroed even when nothing was resized.
    if (!cleared) {
        RValue* added = record->items + record->length;
        int64_t count = length - record->length;
        if (count == 1) std::memset(added, 0, sizeof(RValue));
        else std::memset(added, 0, sizeof(RValue) * uint64_t(count));
    }
    record->length = static_cast<int32_t>(length);
    return true;
}

bool Array_AccessElement(RValue* out, RValue* arrayValue, CInstance* self, int32_t index, bool forWrite, bool grow) {
    // NO_INDEX asks for the value as a whole.
    if (index == NO_INDEX) {
        if (RValue_HoldsProperty(arrayValue)) {
            RValue_ReadOrGetProperty(out, arrayValue, self, NO_INDEX);
            return true;
        }
        if (g_ArrayCopyOnWrite && RValue_Kind(arrayValue) == KIND_ARRAY) TakeOwnerIfNone(arrayValue->arr);
        // Releasing first would destroy the value about to be copied if both were the same cell.
        if (out != arrayValue) {
            ReleaseIfNeeded(out);
            RValue_CopyInto(out, arrayValue);
        }
        return true;
    }
    if (RValue_Kind(arrayValue) != KIND_ARRAY) {
        if (!forWrite) {
            if (!RValue_HoldsProperty(arrayValue)) RuntimeError_Report("trying to index a variable which is not an array");
            RValue_ReadOrGetProperty(out, arrayValue, self, index);
            return true;
        }
        ReleaseIfNeeded(arrayValue);
        RValue_NewArray(arrayValue);
        if (arrayValue->arr) GC_WriteBarrier(VariableContainer(), arrayValue->arr->thing);
    }
    RValueArray* record = arrayValue->arr;
    // Claimed before the owner is compared below, so an unclaimed array is written in place and
    // not copied.
    TakeOwnerIfNone(record);
    // Index -1 would otherwise ask for length 0, which Array_GrowTo grants, and then pass the
    // length test and address items[-1].
    if (!record || index < 0) return FailIndex(out, record, index);
    if (forWrite && grow) {
        if (g_ArrayCopyOnWrite && record->owner != CurrentArrayOwner) {
            CopyForWriter(arrayValue, VariableContainer());
            record = arrayValue->arr;
        }
        // Widened before the addition, because the largest int32_t index plus one would overflow.
        if (index >= record->length && !Array_GrowTo(record, int64_t(index) + 1)) return FailIndex(out, record, index);
    }
    if (index >= record->length) return FailIndex(out, record, index);
    // Taken only after the copy and the growth, since either can replace the storage.
    RValue* element = &record->items[index];
    if (!forWrite) {
        if (out != element) RValue_ReadOrGetProperty(out, element, self, index);
        LastElementHolder = nullptr;
        return true;
    }
    // Writing a[2][0] while a[2] holds 5 drops the 5 and puts a new array there. The barrier names
    // the outer array, which now refers to the inner one.
    if (RValue_Kind(element) != KIND_ARRAY) {
        ReleaseIfNeeded(element);
        RValue_NewArray(element);
        if (element->arr) GC_WriteBarrier(record->thing, element->arr->thing);
    }
    // The pointer leads into the array's storage, so it holds only until that storage is resized.
    RValue_InitPtr(out, element);
    LastElementHolder = record->thing;
    return true;
}

void Array_SetElement(RValue* variable, const RValue* source, CInstance* self, int32_t index) {
    bool isArray = RValue_Kind(variable) == KIND_ARRAY;
    if ((index == NO_INDEX && !isArray) || RValue_HoldsProperty(variable)) {
        RValue_AssignOrSetProperty(variable, source, self, index);
        return;
    }
    if (index == NO_INDEX) {
        if (RValue_Kind(source) == KIND_ARRAY) TakeOwnerIfNone(source->arr);
        if (variable != source) {
            ReleaseIfNeeded(variable);
            RValue_CopyInto(variable, source);
        }
        return;
    }
    ZZObjectBase* container = GCTempRoots_Top();
    if (!container) container = GlobalObject;
    // Unlike Array_AccessElement, this spares an array with a single reference: nobody else would
    // see the change, so another owner's array is written in place.
    if (isArray && variable->arr && g_ArrayCopyOnWrite && variable->arr->owner != CurrentArrayOwner &&
        variable->arr->refCount != 1)
        CopyForWriter(variable, container);
    if (!isArray) {
        ReleaseIfNeeded(variable);
        variable->kind = KIND_ARRAY;
        variable->flags = 0;
        // Cleared so that the test below does not take the old payload for an array pointer.
        variable->arr = nullptr;
    }
    if (!variable->arr) {
        RValue_NewArray(variable);
        if (!variable->arr) return;
        GC_WriteBarrier(GCTempRoots_Top(), variable->arr->thing);
    }
    // A copy already has its owner; this claims a new array or an unclaimed one kept in place.
    TakeOwnerIfNone(variable->arr);
    Array_WriteSlot(variable, source, self, index);
}

// Expects a non-null array and makes no copy on write test; Array_SetElement has settled both.
void Array_WriteSlot(RValue* arrayValue, const RValue* source, CInstance* self, int32_t index) {
    RValueArray* record = arrayValue->arr;
    if (record->flags & RVARRAY_IMMUTABLE) {
        RuntimeError_Report("Unable to write to immutable array");
        return;
    }
    if (index >= record->length) {
        RValue* oldItems = record->items;
        int32_t oldLength = record->length;
        if (!Array_GrowTo(record, int64_t(index) + 1)) {
            ArrayIndexError = ArrayIndexErrorRecord{true, index, record->length};
            return;
        }
        // a[i] = a[j] while a grows: the source moved with the storage.
        auto from = reinterpret_cast<uintptr_t>(oldItems);
        // The old storage may be gone, so its address is only compared, as a number. A source two
        // elements into it becomes record->items + 2.
        auto at = reinterpret_cast<uintptr_t>(source);
        if (oldItems && at >= from && at < from + sizeof(RValue) * uint64_t(oldLength))
            source = record->items + (at - from) / sizeof(RValue);
    }
    // A negative index skips the growth above, as no length is below zero, and is caught here.
    if (index < 0) {
        ArrayIndexError = ArrayIndexErrorRecord{true, index, record->length};
        return;
    }
    GCTempRoot root(record->thing);
    RValue_AssignOrSetProperty(&record->items[index], source, self, index);
}

// Gives the cell as it is, with no owner taken and no copy made. Only an unset value is reported;
// other misfits quietly give null.
RValue* Array_ElementPtr(RValue* value, int32_t index) {
    if (RValue_Kind(value) == KIND_UNSET) {
        RuntimeError_Report("ARRAY argument is unset");
        return nullptr;
    }
    if (RValue_Kind(value) != KIND_ARRAY || !value->arr) return nullptr;
    if (index < 0 || index >= value->arr->length) return nullptr;
    return &value->arr->items[index];
}
