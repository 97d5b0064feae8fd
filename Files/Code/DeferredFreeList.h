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
    // Strings and arrays the collector thread took out of their cells and
    // slot arrays, a copy of each, which `values` then points to (no cell
    // to give back): only their release is left.
    RValue* taken = nullptr;
    int32_t takenCapacity = 0;
    bool takenInUse = false;
    // The records of the holders queued, looked up by address (open
    // addressing, a power of two of entries): an array value whose holder
    // died in the same batch needs no release, as the record dies with it.
    RValueArray** deadRecords = nullptr;
    int32_t deadCapacity = 0;

    void QueueCell(RValue* value, uint8_t byte);
    void QueueSlotArray(RValue* slots, uint32_t length);
    void QueueHolder(GCArrayThing* holder);
    void PushFreeCell(RValue* cell);
    // Collector thread, once a batch is freed: copies the queued values into
    // `taken`, chains their cells and frees the slot arrays, so that the
    // main thread, which alone may change the values' counts, only releases
    // them (reading each cell too cost it a cache miss a value, and freeing a
    // slot array a scan of every slot). A slot array holding anything but
    // strings and arrays stays queued whole, as does what finds no room. An
    // array whose holder is queued too is dropped: nothing outside the batch
    // refers to a dead holder's record, which is deleted with it.
    void TakeOutValues();
    // Main thread: releases the queued values and slot arrays, gives the
    // cells back to the global free list and empties the lists (holders stay).
    void Flush() { FlushPart(INT32_MAX); }
    // The same, releasing at most `limit` values or slot-array values, the
    // last queued first; true once the lists are empty.
    bool FlushPart(int32_t limit);
    // Frees the list's own storage.
    void Destroy();

private:
    // Room for `needed` values and their copies.
    bool ReserveTaken(int64_t needed);
    // Entry `at` of the list becomes a copy of the value.
    void Take(int32_t at, const RValue* value);
    // Enters the queued holders' records in deadRecords; false without room.
    bool FillDeadRecords();
    // Whether the value is an array whose holder is queued.
    bool DiesWithItsHolder(const RValue* v) const;
    // The values of a slot array to take, or -1 when it holds something
    // else to release (it then stays whole).
    int32_t SlotValuesToTake(const RValue* slots, uint32_t length) const;
};
