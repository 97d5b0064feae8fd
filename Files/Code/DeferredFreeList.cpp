#include "Files/Code/DeferredFreeList.h"

#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Base/Console.h"
#include "Files/Instance/RValueCell.h"
#include "Platform/GrowDoubling.h"
#include "Platform/MemoryManager.h"

void DeferredFreeList::QueueCell(RValue* value, uint8_t byte) {
    int32_t capacity = valueCapacity;
    if (!GrowDoubling(values, valueCount, capacity)) return;
    int32_t byteCapacity = valueCapacity;
    if (!GrowDoubling(valueBytes, valueCount, byteCapacity)) return;
    valueCapacity = capacity;
    values[valueCount] = value;
    valueBytes[valueCount] = byte;
    ++valueCount;
}

void DeferredFreeList::QueueSlotArray(RValue* slots, uint32_t length) {
    int32_t capacity = slotArrayCapacity;
    if (!GrowDoubling(slotArrays, slotArrayCount, capacity)) return;
    int32_t lengthCapacity = slotArrayCapacity;
    if (!GrowDoubling(slotArrayLengths, slotArrayCount, lengthCapacity)) return;
    slotArrayCapacity = capacity;
    slotArrays[slotArrayCount] = slots;
    slotArrayLengths[slotArrayCount] = length;
    ++slotArrayCount;
}

void DeferredFreeList::QueueHolder(GCArrayThing* holder) {
    if (!GrowDoubling(holders, holderCount, holderCapacity)) return;
    holders[holderCount++] = holder;
}

void DeferredFreeList::PushFreeCell(RValue* cell) {
    cell->ptr = nullptr;
    if (cellTail)
        cellTail->ptr = cell;
    else
        cellHead = cell;
    cellTail = cell;
    ++cellCount;
}

// A queued value is a string or an array: anything else is a fault of the queueing side.
static void ReleaseDeferredValue(RValue* v) {
    switch (RValue_Kind(v)) {
    case KIND_STRING:
    case KIND_ARRAY:
        RValue_Release(v);
        break;
    default:
        g_RunnerConsole->Output("Invalid rval found in decref list\n");
        break;
    }
}

// Releasing a queued value reads its cell, then the string or array record
// it points to: two dependent cache misses each, as the cells of a batch of
// dead objects are seldom in cache by the time the main thread takes them
// back. The cells a little ahead are fetched early, and the records of those
// nearer, whose cells have arrived by then, so that the misses overlap.
constexpr int32_t CELL_PREFETCH_AHEAD = 16;
constexpr int32_t RECORD_PREFETCH_AHEAD = CELL_PREFETCH_AHEAD / 2;

bool DeferredFreeList::FlushPart(int32_t limit) {
    for (; valueCount > 0 && limit > 0; --limit) {
        const int32_t i = --valueCount;
        // Values are released from the last queued down.
        if (i >= CELL_PREFETCH_AHEAD) __builtin_prefetch(values[i - CELL_PREFETCH_AHEAD], 1);
        if (i >= RECORD_PREFETCH_AHEAD) __builtin_prefetch(values[i - RECORD_PREFETCH_AHEAD]->ptr, 1);
        RValue* v = values[i];
        ReleaseDeferredValue(v);
        RValue_InitUnset(v);
        if (valueBytes[i]) PushFreeCell(v);
    }
    for (; slotArrayCount > 0 && limit > 0; --slotArrayCount) {
        const int32_t i = slotArrayCount - 1;
        const uint32_t length = slotArrayLengths[i];
        limit -= length > uint32_t(limit) ? limit : int32_t(length);
        for (uint32_t s = 0; s < length; ++s) RValue_Free(&slotArrays[i][s]);
        MemoryManager::Free(slotArrays[i]);
    }
    if (valueCount > 0 || slotArrayCount > 0) return false;
    RValueCell_SpliceFreeChain(cellHead, cellTail, cellCount);
    cellHead = cellTail = nullptr;
    cellCount = 0;
    return true;
}

void DeferredFreeList::Destroy() {
    MemoryManager::Free(values);
    MemoryManager::Free(valueBytes);
    MemoryManager::Free(slotArrays);
    MemoryManager::Free(slotArrayLengths);
    MemoryManager::Free(holders);
    *this = DeferredFreeList();
}
