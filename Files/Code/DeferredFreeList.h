#pragma once
// What the collector's thread leaves for the main thread when it frees
// objects: freed member cells, values whose release must happen on the main
// thread (strings and arrays), slot arrays holding such values, and array
// holders to delete.
#include <climits>
#include <cstdint>

struct RValue;
struct RValueArray;
class GCArrayThing;

struct DeferredFreeList {
    // Chain of freed member cells, linked through their payload.
    RValue* cellHead = nullptr;
    RValue* cellTail = nullptr;
    uint32_t cellCount = 0;
    // The values to release, as the string or array record each held: the
    // freeing side reads the value (in its cache as it frees the object) and
    // empties it, so that releasing it reads one record here, with no value
    // to read first. Each pointer is tagged in its low bit: set for a string.
    static constexpr uintptr_t STRING_TAG = 1;
    uintptr_t* valueRecords = nullptr;
    int32_t valueCount = 0;
    int32_t valueCapacity = 0;
    // The member cells of those values, emptied: chained apart from the
    // other cells and given back with them once the values are released.
    RValue* valueCellHead = nullptr;
    RValue* valueCellTail = nullptr;
    uint32_t valueCellCount = 0;
    // Values whose record found no room in valueRecords (the memory manager
    // could not grow it): each keeps its record, tagged, with the link to
    // the next in the rest of the value, until the main thread releases
    // them with the others; member cells and array elements apart, as only
    // the cells are then given back.
    RValue* unqueuedCells = nullptr;
    RValue* unqueuedElements = nullptr;
    uint32_t unqueuedCount = 0;
    // Slot arrays and array holders whose storage could not be queued to be
    // freed (out of memory), reported by the main thread.
    uint32_t unfreedStorage = 0;
    // Slot arrays still holding values to release, with their lengths.
    RValue** slotArrays = nullptr;
    uint32_t* slotArrayLengths = nullptr;
    int32_t slotArrayCount = 0;
    int32_t slotArrayCapacity = 0;
    // Array holders to delete at the thread's next batch.
    GCArrayThing** holders = nullptr;
    int32_t holderCount = 0;
    int32_t holderCapacity = 0;

    // Queues the string or array record a value holds for its count to be
    // dropped, and empties the value; with `cell` set the value is a member
    // cell, given back afterwards.
    void QueueCell(RValue* value, bool cell);
    // Forgets the queued array records for which `gone(record)` is true (the
    // records of holders freed with the list, whose counts nothing reads
    // again), the others kept in their order.
    template <typename Gone>
    void DropArrayRecords(Gone gone) {
        int32_t kept = 0;
        for (int32_t i = 0; i < valueCount; ++i) {
            const uintptr_t record = valueRecords[i];
            if ((record & STRING_TAG) || !gone(reinterpret_cast<const RValueArray*>(record)))
                valueRecords[kept++] = record;
        }
        valueCount = kept;
    }
    void QueueSlotArray(RValue* slots, uint32_t length);
    void QueueHolder(GCArrayThing* holder);
    void PushFreeCell(RValue* cell);
    // Main thread: drops the queued counts, releases the slot arrays, gives
    // the cells back to the global free list and empties the lists (holders stay).
    void Flush() { FlushPart(INT32_MAX); }
    // The same, dropping at most `limit` counts or slot-array values, the
    // last queued first; true once the lists are empty.
    bool FlushPart(int32_t limit);
    // Frees the list's own storage.
    void Destroy();

private:
    void QueueSlotsApart(RValue* slots, uint32_t length);
    // Main thread: releases the values kept unqueued (reporting them) and
    // gives their cells back with the others.
    void ReleaseUnqueued();
};
