#include "Files/Code/DeferredFreeList.h"

#include <algorithm>

#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Base/Console.h"
#include "Files/Instance/GCArrayThing.h"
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

namespace {
bool IsStringOrArray(const RValue* v) {
    const uint32_t kind = RValue_Kind(v);
    return kind == KIND_STRING || kind == KIND_ARRAY;
}

// The holders, slot arrays and cells a pass of the thread reads lie
// anywhere in memory, and seldom in cache by the end of a batch: the reads
// of those a little ahead are started early so that they overlap.
constexpr int32_t TAKE_PREFETCH_AHEAD = 16;

uint32_t RecordHash(const RValueArray* record, int32_t capacity) {
    const auto bits = reinterpret_cast<uintptr_t>(record);
    return static_cast<uint32_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 32) & uint32_t(capacity - 1);
}
}  // namespace

bool DeferredFreeList::FillDeadRecords() {
    int32_t capacity = 16;
    while (capacity < 2 * holderCount) capacity *= 2;
    if (capacity > deadCapacity) {
        auto* grown = static_cast<RValueArray**>(
            MemoryManager::ReAlloc(deadRecords, sizeof(RValueArray*) * uint64_t(capacity), __FILE__, __LINE__));
        if (!grown) return false;
        deadRecords = grown;
        deadCapacity = capacity;
    }
    std::fill(deadRecords, deadRecords + deadCapacity, nullptr);
    for (int32_t i = 0; i < holderCount; ++i) {
        if (i + TAKE_PREFETCH_AHEAD < holderCount) __builtin_prefetch(holders[i + TAKE_PREFETCH_AHEAD]);
        if (!holders[i] || !holders[i]->array) continue;
        RValueArray* record = holders[i]->array;
        uint32_t at = RecordHash(record, deadCapacity);
        while (deadRecords[at] && deadRecords[at] != record) at = (at + 1) & uint32_t(deadCapacity - 1);
        deadRecords[at] = record;
    }
    return true;
}

bool DeferredFreeList::DiesWithItsHolder(const RValue* v) const {
    if (RValue_Kind(v) != KIND_ARRAY || !v->arr || deadCapacity == 0) return false;
    for (uint32_t at = RecordHash(v->arr, deadCapacity); deadRecords[at]; at = (at + 1) & uint32_t(deadCapacity - 1))
        if (deadRecords[at] == v->arr) return true;
    return false;
}

bool DeferredFreeList::ReserveTaken(int64_t needed) {
    if (needed > INT32_MAX) return false;
    const auto count = static_cast<int32_t>(needed);
    int32_t capacity = valueCapacity;
    if (!GrowDoublingTo(values, count, capacity)) return false;
    int32_t byteCapacity = valueCapacity;
    if (!GrowDoublingTo(valueBytes, count, byteCapacity)) return false;
    valueCapacity = capacity;
    return GrowDoublingTo(taken, count, takenCapacity);
}

void DeferredFreeList::Take(int32_t at, const RValue* value) {
    taken[at] = *value;
    values[at] = &taken[at];
    valueBytes[at] = 0;
}

int32_t DeferredFreeList::SlotValuesToTake(const RValue* slots, uint32_t length) const {
    int32_t count = 0;
    for (uint32_t s = 0; s < length; ++s) {
        if (!RValue_NeedsRelease(&slots[s])) continue;
        if (!IsStringOrArray(&slots[s])) return -1;
        if (!DiesWithItsHolder(&slots[s])) ++count;
    }
    return count;
}

void DeferredFreeList::TakeOutValues() {
    // Values taken from an earlier batch still point into `taken`.
    if (takenInUse) return;
    // Without room to look them up, the dead holders' arrays are taken like any.
    if (!FillDeadRecords()) deadCapacity = 0;
    // Room for every value taken first, so that each is either taken or
    // stays queued. The slot arrays whose values cannot all be taken, which
    // stay whole, are moved to the front.
    int64_t needed = valueCount;
    int32_t kept = 0;
    for (int32_t i = 0; i < slotArrayCount; ++i) {
        if (i + TAKE_PREFETCH_AHEAD < slotArrayCount) __builtin_prefetch(slotArrays[i + TAKE_PREFETCH_AHEAD]);
        const int32_t count = SlotValuesToTake(slotArrays[i], slotArrayLengths[i]);
        if (count >= 0) {
            needed += count;
            continue;
        }
        std::swap(slotArrays[kept], slotArrays[i]);
        std::swap(slotArrayLengths[kept], slotArrayLengths[i]);
        ++kept;
    }
    if (!ReserveTaken(needed)) return;
    // The list is rewritten in place: entry n is written once entry i >= n is read.
    int32_t n = 0;
    for (int32_t i = 0; i < valueCount; ++i) {
        if (i + TAKE_PREFETCH_AHEAD < valueCount) __builtin_prefetch(values[i + TAKE_PREFETCH_AHEAD], 1);
        RValue* cell = values[i];
        const bool giveBack = valueBytes[i] != 0;
        if (!DiesWithItsHolder(cell)) Take(n++, cell);
        RValue_InitUnset(cell);
        if (giveBack) PushFreeCell(cell);
    }
    for (int32_t i = kept; i < slotArrayCount; ++i) {
        RValue* slots = slotArrays[i];
        const uint32_t length = slotArrayLengths[i];
        for (uint32_t s = 0; s < length; ++s)
            if (IsStringOrArray(&slots[s]) && !DiesWithItsHolder(&slots[s])) Take(n++, &slots[s]);
        MemoryManager::Free(slots);
    }
    valueCount = n;
    slotArrayCount = kept;
    takenInUse = n > 0;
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
    takenInUse = false;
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
    MemoryManager::Free(taken);
    MemoryManager::Free(deadRecords);
    *this = DeferredFreeList();
}
