/*
 * Hands out integer slots for buffers and keeps the pointers in an array of atomic slots that is
 * replaced by a larger copy when full. A buffer gets in by two steps, reserving a slot and then
 * storing the finished object, so construction runs without the allocation lock held. Changes to
 * slots take that lock, while Buffer_Get works on the published array with atomic loads alone. The
 * write helpers resolve the index first and report a bad one with -1.
 */
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Base/ErrorHook.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include <atomic>
#include <climits>
#include <cstring>

Mutex* g_pBufferMutex = nullptr;

namespace {

// One generation of the slot array. Readers load the current generation
// once and index it; writers publish a bigger one under "Buffer_Alloc" and
// keep the old ones (chained) so that a reader still holding one is safe.
struct SlotArray {
    // Never changes once the array is published, so a reader can check an index against it without
    // a lock.
    int32_t count;
    // Links newest to oldest; Buffer_FreeAll follows it to release each array.
    SlotArray* older;
    // Declared with one element, but NewSlotArray allocates room for count of them.
    std::atomic<IBuffer*> slots[1];
};

// Stored with release only after the new array is filled and loaded with acquire, so a thread that
// sees the pointer also sees its count and copied slots.
std::atomic<SlotArray*> g_Table{nullptr};
Mutex* g_AllocMutex = nullptr;

// Marks a slot reserved for a buffer under construction.
IBuffer* const kReserved = reinterpret_cast<IBuffer*>(alignof(IBuffer));

class AllocLock {
public:
    AllocLock() {
        if (g_AllocMutex == nullptr) g_AllocMutex = new Mutex("Buffer_Alloc");
        g_AllocMutex->Lock();
    }
    ~AllocLock() { g_AllocMutex->Unlock(); }
    AllocLock(const AllocLock&) = delete;
    AllocLock& operator=(const AllocLock&) = delete;
};

SlotArray* NewSlotArray(int32_t count, SlotArray* older) {
    // The struct already contains one slot, so 32 slots need room for 31 more. Slots past the
    // older count are not written below; they must come zeroed from the allocation to read as
    // empty.
    const uint64_t bytes = sizeof(SlotArray) + sizeof(std::atomic<IBuffer*>) * (static_cast<uint64_t>(count) - 1);
    auto* array = static_cast<SlotArray*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true));
    if (array == nullptr) return nullptr;
    array->count = count;
    array->older = older;
    if (older != nullptr) {
        for (int32_t i = 0; i < older->count; ++i) array->slots[i].store(older->slots[i].load());
    }
    return array;
}

}  // namespace

void Buffer_InitMutexes() {
    // Creating only when null means a second call keeps the existing mutexes, which another thread
    // may be holding.
    if (g_pBufferMutex == nullptr) g_pBufferMutex = new Mutex("g_pBufferMutex");
    if (g_AllocMutex == nullptr) g_AllocMutex = new Mutex("Buffer_Alloc");
}

IBuffer* Buffer_Get(int32_t index) {
    SlotArray* table = g_Table.load(std::memory_order_acquire);
    if (table == nullptr || index < 0 || index >= table->count) return nullptr;
    IBuffer* buffer = table->slots[index].load(std::memory_order_acquire);
    // The reserved marker is an address with no buffer behind it, so it must never reach a caller
    // that would dereference it.
    return buffer == kReserved ? nullptr : buffer;
}

int32_t Buffer_TableCount() {
    SlotArray* table = g_Table.load(std::memory_order_acquire);
    return table != nullptr ? table->count : 0;
}

int32_t Buffer_AllocSlot() {
    AllocLock lock;
    SlotArray* table = g_Table.load(std::memory_order_acquire);
    const int32_t count = table != nullptr ? table->count : 0;
    for (int32_t i = 0; i < count; ++i) {
        // The test and the reservation happen under one lock, so two threads cannot claim the same
        // empty slot.
        if (table->slots[i].load() == nullptr) {
            table->slots[i].store(kReserved);
            return i;
        }
    }
    // Doubling must stay within int32_t: a table of 2^30 slots is refused, because twice that no
    // longer fits.
    if (count > INT32_MAX / 2) return -1;
    SlotArray* grown = NewSlotArray(count == 0 ? 32 : count * 2, table);
    if (grown == nullptr) return -1;
    // The first new slot is claimed before the array is published. With 32 slots all taken, the
    // new array has 64 and index 32 is returned.
    grown->slots[count].store(kReserved);
    g_Table.store(grown, std::memory_order_release);
    return count;
}

void Buffer_StoreSlot(int32_t index, IBuffer* buffer) {
    // Without the lock the store could land in an array that Buffer_AllocSlot is just copying, and
    // the grown table would miss it.
    AllocLock lock;
    SlotArray* table = g_Table.load(std::memory_order_acquire);
    if (table != nullptr && index >= 0 && index < table->count) table->slots[index].store(buffer, std::memory_order_release);
}

int32_t Buffer_Adopt(IBuffer* buffer) {
    if (buffer == nullptr) return -1;
    const int32_t index = Buffer_AllocSlot();
    if (index < 0) {
        // Ownership passes in on every call, so the buffer is deleted even when no slot is found.
        delete buffer;
        return -1;
    }
    Buffer_StoreSlot(index, buffer);
    return index;
}

int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment) {
    const int32_t index = Buffer_AllocSlot();
    if (index < 0) return -1;
    IBuffer* buffer = nullptr;
    switch (type) {
    case BUFFER_FIXED:
    case BUFFER_GROW:
    case BUFFER_WRAP:
    case BUFFER_VBUFFER: buffer = new Buffer_Standard(size, type, alignment); break;
    case BUFFER_FAST: buffer = new Buffer_Fast(size, type, alignment); break;
    default:
        // The slot was reserved before the type was checked, so it has to be given back here.
        Buffer_StoreSlot(index, nullptr);
        ErrorHook_Report("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer");
        return -1;
    }
    Buffer_StoreSlot(index, buffer);
    return index;
}

int32_t Buffer_CreateFromMemory(void* data, int32_t size, bool owns, int32_t type, int32_t alignment) {
    IBuffer* buffer;
    if (type == BUFFER_FAST) {
        buffer = new Buffer_Fast(size, type, alignment);
        buffer->WriteBlock(BUFFER_U8, data, size);
    } else {
        buffer = new Buffer_Standard(data, size, type, alignment, owns);
    }
    buffer->m_UsedSize = buffer->m_Size;
    return Buffer_Adopt(buffer);
}

void Buffer_Free(int32_t index) {
    IBuffer* buffer = nullptr;
    {
        AllocLock lock;
        SlotArray* table = g_Table.load(std::memory_order_acquire);
        if (table == nullptr || index < 0 || index >= table->count) return;
        buffer = table->slots[index].exchange(nullptr);
    }
    // The slot was emptied under the lock, so the deletion can run after it is released. The
    // reserved marker is not an object and must not be deleted.
    if (buffer != kReserved) delete buffer;
}

int32_t Buffer_DeleteUnlessInUse(int32_t index) {
    IBuffer* buffer = nullptr;
    {
        AllocLock lock;
        SlotArray* table = g_Table.load(std::memory_order_acquire);
        if (table == nullptr || index < 0 || index >= table->count) return 0;
        buffer = table->slots[index].load();
        if (buffer == nullptr || buffer == kReserved) return 0;
        // The in-use test and the emptying of the slot share one lock, so no other table call can
        // take the buffer out in between.
        if (buffer->m_InUse > 0) return buffer->m_InUse;
        table->slots[index].store(nullptr);
    }
    delete buffer;
    return 0;
}

void Buffer_FreeAll() {
    AllocLock lock;
    SlotArray* table = g_Table.exchange(nullptr);
    if (table == nullptr) return;
    // Only the newest array is scanned: growth copied the pointers forward, and deleting through
    // the older arrays too would free buffers twice.
    for (int32_t i = 0; i < table->count; ++i) {
        IBuffer* buffer = table->slots[i].exchange(nullptr);
        if (buffer != kReserved) delete buffer;
    }
    while (table != nullptr) {
        // The link is read first because the array holding it is freed next.
        SlotArray* older = table->older;
        MemoryManager::Free(table);
        table = older;
    }
}

int32_t Buffer_CountLive(int32_t* lastIndex, int32_t* tableCount) {
    SlotArray* table = g_Table.load(std::memory_order_acquire);
    // The range is fixed at the start, so slots added by a growth during the count are left out.
    // With buffers in slots 0 and 2 of 32, the results are 2 live, last index 2 and 32 slots.
    const int32_t count = table != nullptr ? table->count : 0;
    int32_t live = 0;
    int32_t last = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (Buffer_Get(i) != nullptr) {
            ++live;
            last = i;
        }
    }
    if (lastIndex != nullptr) *lastIndex = last;
    if (tableCount != nullptr) *tableCount = count;
    return live;
}

int Buffer_WriteBytes(int32_t index, const void* bytes, int count) {
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) {
        ErrorHook_Report("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->WriteBlock(BUFFER_U8, bytes, count);
}

int Buffer_WriteValue(int32_t index, int type, RValue* value) {
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) {
        ErrorHook_Report("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->Write(type, value);
}
