/*
 * Keeps counted copies of values in one recycled storage block and turns the whole queue into text
 * and back. Enqueue writes at tail; Dequeue hands out the slot at head and slides the live entries
 * down once enough dead ones have gathered. m_allocated is the true block size and capacity the
 * part in use, so capacity must not exceed m_allocated. The proxy has to exist before a collected
 * value is stored, and Clear detaches it again.
 */
#include "Files/Support/Support_DSQueue.h"

#include <cstring>

#include "Files/Support/Support_DSText.h"
#include "Platform/MemoryManager.h"

CDS_Queue::~CDS_Queue() {
    Clear();
    MemoryManager::Free(items);
}

void CDS_Queue::Enqueue(const RValue* value) {
    // After Clear, tail and capacity are 0 while m_allocated may still be 16: tail + 16 is not
    // above 16, so the old block is used again without a resize.
    if (tail >= capacity) {
        if (tail + 16 > m_allocated) {
            if (!DS_ResizeValues(items, m_allocated, tail + 16)) return;
            m_allocated = tail + 16;
        }
        capacity = tail + 16;
    }
    DS_NeedProxy(proxy, DSKIND_QUEUE, this, value);
    DS_StoreValue(proxy, &items[tail], value, false);
    ++tail;
}

RValue* CDS_Queue::Dequeue() {
    if (head == tail) return nullptr;
    const int32_t oldHead = head++;
    RValue* result = &items[oldHead];
    // With head 16 and tail 20, head becomes 17 and live 3: entries 17 to 19 move to 0 to 2, and
    // slots 3 to 19 become real 0 except slot 16, which the caller still has to read.
    if (oldHead >= 16 && oldHead >= tail / 2) {
        // The live entries move down as they are (no reference changes); the
        // returned entry lies at or above the new tail and is not touched.
        const int32_t live = tail - head;
        std::memmove(items, items + head, sizeof(RValue) * uint64_t(live > 0 ? live : 0));
        for (int32_t i = live; i < tail; ++i)
            if (&items[i] != result) RValue_InitReal(&items[i], 0.0);
        tail = live;
        head = 0;
    }
    return result;
}

void CDS_Queue::Clear() {
    for (int32_t i = 0; i < m_allocated; ++i) RValue_Free(&items[i]);
    head = tail = 0;
    capacity = 0;
    DS_DetachProxy(proxy);
}

void CDS_Queue::CopyFrom(const CDS_Queue* source) {
    if (!source) {
        Clear();
        return;
    }
    if (source == this) return;
    Clear();
    if (source->capacity > m_allocated) {
        if (!DS_ResizeValues(items, m_allocated, source->capacity)) return;
        m_allocated = source->capacity;
    }
    capacity = source->capacity;
    tail = source->tail;
    head = source->head;
    if (source->proxy && !proxy) proxy = new DS_GCProxy(DSKIND_QUEUE, this);
    // Dead slots are copied too, since head and tail are taken over unchanged.
    for (int32_t i = 0; i < source->capacity; ++i) DS_StoreValue(proxy, &items[i], &source->items[i], false);
}

char* CDS_Queue::WriteToString() const {
    CStream stream;
    stream.WriteInteger(DS_VERSION_QUEUE + 3);
    stream.WriteInteger(tail);
    stream.WriteInteger(head);
    stream.WriteInteger(capacity);
    for (int32_t i = 0; i < capacity; ++i) WriteValue(&stream, &items[i]);
    return DS_StreamToText(stream);
}

bool CDS_Queue::ReadFromString(const char* text, bool legacy) {
    CStream stream;
    int32_t mode = 0;
    if (!DS_OpenText(text, stream, DS_VERSION_QUEUE, legacy, &mode)) return false;
    const int32_t newTail = static_cast<int32_t>(stream.ReadInteger());
    const int32_t newHead = static_cast<int32_t>(stream.ReadInteger());
    const int32_t newCapacity = static_cast<int32_t>(stream.ReadInteger());
    // The live range must lie inside the slots the text holds.
    if (!DS_CountPlausible(stream, newCapacity) || newHead < 0 || newHead > newTail || newTail > newCapacity)
        return false;
    // Text rejected above leaves the queue as it was; a failed resize below leaves it empty.
    Clear();
    if (newCapacity > m_allocated) {
        if (!DS_ResizeValues(items, m_allocated, newCapacity)) return false;
        m_allocated = newCapacity;
    }
    capacity = newCapacity;
    for (int32_t i = 0; i < newCapacity; ++i) DS_ReadStore(proxy, DSKIND_QUEUE, this, &items[i], stream, mode);
    tail = newTail;
    head = newHead;
    return true;
}
