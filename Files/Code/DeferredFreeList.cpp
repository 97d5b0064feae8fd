#include "Files/Code/DeferredFreeList.h"

#include <cstring>

#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Base/Console.h"
#include "Files/Instance/RValueCell.h"
#include "Platform/GrowDoubling.h"
#include "Platform/MemoryManager.h"

namespace {
// Appends a free cell to a chain linked through the cells' payload.
void Chain(RValue*& head, RValue*& tail, uint32_t& count, RValue* cell) {
    cell->ptr = nullptr;
    if (tail)
        tail->ptr = cell;
    else
        head = cell;
    tail = cell;
    ++count;
}

constexpr uintptr_t STRING_TAG = DeferredFreeList::STRING_TAG;
static_assert(alignof(SharedString) > STRING_TAG && alignof(RValueArray) > STRING_TAG, "the tag bit is free");

// A value kept in a chain of values not queued: its payload holds the
// record, tagged, and the word after it the next value.
static_assert(sizeof(RValue) >= sizeof(uintptr_t) + sizeof(RValue*), "a value holds a record and a link");
void Keep(RValue*& head, RValue* value, uintptr_t release) {
    value->ptr = reinterpret_cast<void*>(release);
    std::memcpy(&value->flags, &head, sizeof(RValue*));
    head = value;
}
RValue* Next(const RValue* value) {
    RValue* next;
    std::memcpy(&next, &value->flags, sizeof(RValue*));
    return next;
}

void Release(uintptr_t release) {
    if (release & STRING_TAG)
        SharedString_Release(reinterpret_cast<SharedString*>(release & ~STRING_TAG));
    else
        RValueArray_Release(reinterpret_cast<RValueArray*>(release));
}
}  // namespace

void DeferredFreeList::QueueCell(RValue* value, bool cell) {
    uintptr_t release = 0;
    switch (RValue_Kind(value)) {
    case KIND_STRING: release = reinterpret_cast<uintptr_t>(value->str) | STRING_TAG; break;
    case KIND_ARRAY: release = reinterpret_cast<uintptr_t>(value->arr); break;
    // A queued value is a string or an array: anything else is a fault of the queueing side.
    default: g_RunnerConsole->Output("Invalid rval found in decref list\n"); break;
    }
    // A value without a record (the empty string) has no count to drop.
    if ((release & ~STRING_TAG) != 0 && !GrowDoubling(valueRecords, valueCount, valueCapacity)) {
        // Dropping the value would keep its string or array for good.
        Keep(cell ? unqueuedCells : unqueuedElements, value, release);
        ++unqueuedCount;
        return;
    }
    if ((release & ~STRING_TAG) != 0) valueRecords[valueCount++] = release;
    RValue_InitUnset(value);
    if (cell) Chain(valueCellHead, valueCellTail, valueCellCount, value);
}

void DeferredFreeList::QueueSlotArray(RValue* slots, uint32_t length) {
    int32_t capacity = slotArrayCapacity;
    int32_t lengthCapacity = slotArrayCapacity;
    if (!GrowDoubling(slotArrays, slotArrayCount, capacity) ||
        !GrowDoubling(slotArrayLengths, slotArrayCount, lengthCapacity)) {
        QueueSlotsApart(slots, length);
        return;
    }
    slotArrayCapacity = capacity;
    slotArrays[slotArrayCount] = slots;
    slotArrayLengths[slotArrayCount] = length;
    ++slotArrayCount;
}

// No room for the slot array itself: its strings and arrays are queued one
// by one, as an array holder's elements are, and the array is freed unless
// a value had to stay in it (kept unqueued, linked through its bytes).
void DeferredFreeList::QueueSlotsApart(RValue* slots, uint32_t length) {
    const uint32_t keptBefore = unqueuedCount;
    for (uint32_t s = 0; s < length; ++s) {
        const uint32_t kind = RValue_Kind(&slots[s]);
        if (kind == KIND_STRING || kind == KIND_ARRAY)
            QueueCell(&slots[s], false);
        else
            RValue_Free(&slots[s]);
    }
    if (unqueuedCount == keptBefore)
        MemoryManager::Free(slots);
    else
        ++unfreedStorage;
}

void DeferredFreeList::QueueHolder(GCArrayThing* holder) {
    if (!GrowDoubling(holders, holderCount, holderCapacity)) {
        // Deleting it here could free what the take-back still reads: kept
        // for good, and reported.
        ++unfreedStorage;
        return;
    }
    holders[holderCount++] = holder;
}

void DeferredFreeList::PushFreeCell(RValue* cell) { Chain(cellHead, cellTail, cellCount, cell); }

// The records a little ahead are fetched early, so that the misses of
// records spread over the heap (the dead holders' array records, mostly)
// overlap.
constexpr int32_t RELEASE_PREFETCH_AHEAD = 16;

// Starts the read of a queued record's count (and an array record's owner).
[[gnu::always_inline]] inline void PrefetchRelease(uintptr_t release) {
    if (release & STRING_TAG) {
        __builtin_prefetch(reinterpret_cast<SharedString*>(release & ~STRING_TAG), 1);
        return;
    }
    auto* record = reinterpret_cast<RValueArray*>(release);
    __builtin_prefetch(&record->owner, 1);
    __builtin_prefetch(&record->refCount, 1);
}

void DeferredFreeList::ReleaseUnqueued() {
    if (unfreedStorage != 0) {
        g_RunnerConsole->Output("Out of memory queueing %u slot arrays or array holders: their storage is kept\n",
                                unfreedStorage);
        unfreedStorage = 0;
    }
    if (unqueuedCount == 0) return;
    g_RunnerConsole->Output("Out of memory queueing the release of %u strings and arrays: released apart\n", unqueuedCount);
    unqueuedCount = 0;
    while (RValue* value = unqueuedElements) {
        unqueuedElements = Next(value);
        Release(reinterpret_cast<uintptr_t>(value->ptr));
        RValue_InitUnset(value);
    }
    while (RValue* value = unqueuedCells) {
        unqueuedCells = Next(value);
        Release(reinterpret_cast<uintptr_t>(value->ptr));
        RValue_InitUnset(value);
        Chain(valueCellHead, valueCellTail, valueCellCount, value);
    }
}

bool DeferredFreeList::FlushPart(int32_t limit) {
    for (; valueCount > 0 && limit > 0; --limit) {
        const int32_t i = --valueCount;
        // Counts are dropped from the last queued down.
        if (i >= RELEASE_PREFETCH_AHEAD) PrefetchRelease(valueRecords[i - RELEASE_PREFETCH_AHEAD]);
        Release(valueRecords[i]);
    }
    ReleaseUnqueued();
    for (; slotArrayCount > 0 && limit > 0; --slotArrayCount) {
        const int32_t i = slotArrayCount - 1;
        const uint32_t length = slotArrayLengths[i];
        limit -= length > uint32_t(limit) ? limit : int32_t(length);
        for (uint32_t s = 0; s < length; ++s) RValue_Free(&slotArrays[i][s]);
        MemoryManager::Free(slotArrays[i]);
    }
    if (valueCount > 0 || slotArrayCount > 0) return false;
    RValueCell_SpliceFreeChain(cellHead, cellTail, cellCount);
    RValueCell_SpliceFreeChain(valueCellHead, valueCellTail, valueCellCount);
    cellHead = cellTail = valueCellHead = valueCellTail = nullptr;
    cellCount = valueCellCount = 0;
    return true;
}

void DeferredFreeList::Destroy() {
    MemoryManager::Free(valueRecords);
    MemoryManager::Free(slotArrays);
    MemoryManager::Free(slotArrayLengths);
    MemoryManager::Free(holders);
    *this = DeferredFreeList();
}
