// Per-frame bump allocation. The main block is reused every frame; what does
// not fit goes into overflow blocks, and the next reset grows the main block
// to the frame's high-water mark so later frames need no new blocks.
#include "Files/Code/Nursery.h"

#include <cstdint>
#include <cstring>

#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"

namespace {
struct Nursery {
    uint8_t* mainBlock = nullptr;
    size_t mainSize = 0;
    size_t targetSize = 0;
    uint8_t* cursor = nullptr;
    size_t remaining = 0;
    uint8_t* last = nullptr;
    uint8_t* overflow = nullptr;  // each block starts with the link to the next
};
Nursery g_nursery;

Mutex& NurseryMutex() {
    static Mutex* mutex = new Mutex("NurseryMutex");
    return *mutex;
}

class NurseryLock {
public:
    NurseryLock() { NurseryMutex().Lock(); }
    ~NurseryLock() { NurseryMutex().Unlock(); }
};

void FreeOverflow(Nursery& n) {
    while (n.overflow) {
        uint8_t* next;
        std::memcpy(&next, n.overflow, sizeof(void*));
        MemoryManager::Free(n.overflow);
        n.overflow = next;
    }
}
}  // namespace

void* Nursery_Alloc(size_t length) {
    NurseryLock lock;
    Nursery& n = g_nursery;
    // Allocations start 8-byte aligned so that values can live in them.
    size_t padding = static_cast<size_t>(-reinterpret_cast<uintptr_t>(n.cursor)) & 7u;
    if (n.remaining < length + padding) {
        size_t size = n.targetSize + n.targetSize / 2;
        if (size < length) size = length + length / 2;
        auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(size + sizeof(void*), __FILE__, __LINE__, true));
        if (!block) return nullptr;
        n.targetSize = size;
        std::memcpy(block, &n.overflow, sizeof(void*));
        n.overflow = block;
        n.cursor = block + sizeof(void*);
        n.remaining = size;
        padding = 0;
    }
    n.cursor += padding;
    n.remaining -= padding;
    n.last = n.cursor;
    n.cursor += length;
    n.remaining -= length;
    return n.last;
}

void Nursery_FreeLast(void* block) {
    NurseryLock lock;
    Nursery& n = g_nursery;
    if (!block || block != n.last) return;
    n.remaining += static_cast<size_t>(n.cursor - n.last);
    n.cursor = n.last;
    n.last = nullptr;
}

void Nursery_Reset() {
    NurseryLock lock;
    Nursery& n = g_nursery;
    FreeOverflow(n);
    if (n.targetSize != n.mainSize) {
        auto* grown = static_cast<uint8_t*>(MemoryManager::ReAlloc(n.mainBlock, n.targetSize, __FILE__, __LINE__));
        if (grown) {
            if (n.targetSize > n.mainSize) std::memset(grown + n.mainSize, 0, n.targetSize - n.mainSize);
            n.mainBlock = grown;
            n.mainSize = n.targetSize;
        }
    }
    n.cursor = n.mainBlock;
    n.remaining = n.mainSize;
    n.last = nullptr;
}

void Nursery_Free() {
    NurseryLock lock;
    Nursery& n = g_nursery;
    FreeOverflow(n);
    MemoryManager::Free(n.mainBlock);
    n = Nursery{};
}
