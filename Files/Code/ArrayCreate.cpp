// Array records: creation, copies and the process-wide array state.
#include "Files/Code/ArrayGrow.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Instance/GCArrayThing.h"
#include "Platform/MemoryManager.h"

// Makes the records that element access works on and holds the state it shares. Each record comes
// with a GCArrayThing that holds it; Array_CopyRange starts from an empty one and gives it storage
// of its own. While g_ArrayCopyOnWrite is set, a new record starts with one reference.
bool g_ArrayCopyOnWrite = true;
ZZObjectBase* CurrentVariableOwner = nullptr;
GCArrayThing* LastElementHolder = nullptr;
ArrayIndexErrorRecord ArrayIndexError = {false, 0, 0};

RValueArray* Array_Create() {
    RValueArray* record = (new GCArrayThing())->array;
    if (g_ArrayCopyOnWrite) record->refCount = 1;
    return record;
}

// A length of zero or less gives an empty array, while one above the limit gives null.
RValueArray* Array_CreateSized(int32_t length, bool cleared) {
    if (length <= 0) return Array_Create();
    if (length > g_ArrayLengthLimit) return nullptr;
    GCArrayThing* holder = GCArrayThing::CreateWithItems(length, cleared);
    if (holder == nullptr) return nullptr;
    if (g_ArrayCopyOnWrite) holder->array->refCount = 1;
    return holder->array;
}

RValueArray* Array_CopyRange(RValueArray* source, int64_t owner, int32_t start, int32_t count) {
    if (!source) return nullptr;
    RValueArray* copy = Array_Create();
    if (!copy) return nullptr;
    copy->owner = owner;
    if (count == ARRAY_COPY_ALL) count = source->length;
    if (start < 0) start = 0;
    // With 5 elements, start 3 and count 4 leave 2 to copy; start 9 leaves -4, so the copy stays
    // empty.
    if (count > source->length - start) count = source->length - start;
    if (count > 0) {
        copy->items = static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * uint64_t(count), __FILE__, __LINE__, true));
        if (copy->items) {
            copy->length = count;
            GCTempRoot root(copy->thing);
            for (int32_t i = 0; i < count; ++i) RValue_CopyInto(&copy->items[i], &source->items[start + i]);
        }
    }
    // The copy takes the place of one reference to the source, as when CopyForWriter swaps it into
    // a value.
    if (g_ArrayCopyOnWrite) source->refCount--;
    return copy;
}
