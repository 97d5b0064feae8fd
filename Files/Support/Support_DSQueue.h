#pragma once
// The queue container behind ds_queue handles: live entries are
// items[head .. tail - 1]; a dequeue compacts the array once the dead front
// is at least 16 entries and half of it.
#include <cstdint>

#include "Files/Support/Support_DSStore.h"

class CDS_Queue {
public:
    int32_t tail = 0;  // one past the last entry
    int32_t head = 0;  // the first entry
    int32_t capacity = 0;
    RValue* items = nullptr;
    DS_GCProxy* proxy = nullptr;

    CDS_Queue() = default;
    virtual ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    void Enqueue(const RValue* value);
    // The former head entry, or null when empty: the caller moves the value
    // out and leaves the entry as real 0 (compaction never overwrites it).
    RValue* Dequeue();
    RValue* Head() { return head != tail ? &items[head] : nullptr; }
    RValue* Tail() { return head != tail ? &items[tail - 1] : nullptr; }
    int32_t Size() const { return tail - head; }
    bool Empty() const { return head == tail; }
    // Empties the queue; the storage block stays for the next enqueue.
    void Clear();
    void CopyFrom(const CDS_Queue* source);
    char* WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);

    // Every slot, not only the live ones: a queue read from text keeps the
    // dead slots it was written with, and what they hold must stay alive
    // until the queue lets go of it.
    template <typename F>
    void ForEachValue(F f) const {
        for (int32_t i = 0; i < capacity; ++i) f(&items[i]);
    }

private:
    // Slots the storage block holds (capacity drops to 0 on clear while the
    // block stays).
    int32_t m_allocated = 0;
};
