#pragma once
// What the collector's thread leaves for the main thread when it frees
// objects: freed member cells, values whose release must happen on the main
// thread (strings and arrays), slot arrays holding such values, and array
// holders to delete.
#include <climits>
#include <cstdint>

struct RValue;
class GCArrayThing;

struct DeferredFreeList {
    // Chain of freed member cells, linked through their payload.
    RValue* cellHead = nullptr;
    RValue* cellTail = nullptr;
    uint32_t cellCount = 0;
    // Values to release, each with a byte: set when the value is a member
    // cell to give back afterwards.
    RValue** values = nullptr;
    uint8_t* valueBytes = nullptr;
    int32_t valueCount = 0;
    int32_t valueCapacity = 0;
    // Slot arrays still holding values to release, with their lengths.
    RValue** slotArrays = nullptr;
    uint32_t* slotArrayLengths = nullptr;
    int32_t slotArrayCount = 0;
    int32_t slotArrayCapacity = 0;
    // Array holders to delete at the thread's next batch.
    GCArrayThing** holders = nullptr;
    int32_t holderCount = 0;
    int32_t holderCapacity = 0;

    void QueueCell(RValue* value, uint8_t byte);
    void QueueSlotArray(RValue* slots, uint32_t length);
    void QueueHolder(GCArrayThing* holder);
    void PushFreeCell(RValue* cell);
    // Main thread: releases the queued values and slot arrays, gives the
    // cells back to the global free list and empties the lists (holders stay).
    void Flush() { FlushPart(INT32_MAX); }
    // The same, releasing at most `limit` values or slot-array values, the
    // last queued first; true once the lists are empty.
    bool FlushPart(int32_t limit);
    // Frees the list's own storage.
    void Destroy();
};
