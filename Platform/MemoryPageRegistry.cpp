// The sorted table of pool pages: a bisection tells whether an address is a
// pool cell and which pool owns it, without touching the block itself. It
// lives in system memory so that growing it never re-enters the pools.
#include "Platform/CBucket.h"
#include "Platform/MemoryInternals.h"
#include <cstdlib>
#include <cstring>

namespace {

struct PageRange {
    uint8_t* start;
    uint8_t* last;
};

struct PageRegistry {
    PageRange* entries;
    int32_t count;
    int32_t capacity;
};

constexpr int32_t kInitialCapacity = 16;

RWLock s_registryLock = QX_RWLOCK_INITIALIZER;
std::atomic<PageRegistry*> s_registry{nullptr};

// The pool whose page holds address, or null; the registry lock is held.
CBucketBase* LookUp(const PageRegistry* registry, const void* address) {
    // The entries read as one sorted row start, last, start, last, ...; the
    // first element not below the address is a "last" exactly when the
    // address lies after a page's start and not after its last byte.
    const uint8_t* target = static_cast<const uint8_t*>(address);
    auto row = [registry](int32_t i) { return (i & 1) ? registry->entries[i / 2].last : registry->entries[i / 2].start; };
    int32_t low = 0, high = registry->count * 2;
    while (low < high) {
        int32_t middle = low + (high - low) / 2;
        if (row(middle) < target) low = middle + 1;
        else high = middle;
    }
    if ((low & 1) == 0) return nullptr;
    return reinterpret_cast<const CBucketPage*>(registry->entries[low / 2].start)->owner;
}

}  // namespace

bool MemoryManager_EnsurePageRegistry() {
    if (s_registry.load(std::memory_order_acquire) != nullptr) return true;
    if (!g_MemoryPoolsEnabled.load()) return false;
    RWLock_WriteLock(&s_registryLock);
    if (s_registry.load() == nullptr) {
        PageRegistry* registry = static_cast<PageRegistry*>(std::malloc(sizeof(PageRegistry)));
        PageRange* entries = static_cast<PageRange*>(std::malloc(kInitialCapacity * sizeof(PageRange)));
        if (registry != nullptr && entries != nullptr) {
            *registry = {entries, 0, kInitialCapacity};
            s_registry.store(registry, std::memory_order_release);
        } else {
            std::free(registry);
            std::free(entries);
        }
    }
    RWLock_Unlock(&s_registryLock);
    return s_registry.load() != nullptr;
}

bool MemoryManager::RegisterPage(void* start, void* last) {
    PageRegistry* registry = s_registry.load(std::memory_order_acquire);
    if (registry == nullptr) return false;
    RWLock_WriteLock(&s_registryLock);
    bool registered = true;
    if (registry->count + 1 >= registry->capacity) {
        int32_t capacity = registry->capacity * 3 / 2;
        void* grown = std::realloc(registry->entries, size_t(capacity) * sizeof(PageRange));
        if (grown != nullptr) {
            registry->entries = static_cast<PageRange*>(grown);
            registry->capacity = capacity;
        } else {
            registered = false;
        }
    }
    if (registered) {
        uint8_t* pageStart = static_cast<uint8_t*>(start);
        int32_t at = 0;
        while (at < registry->count && registry->entries[at].start != nullptr && registry->entries[at].start <= pageStart) ++at;
        std::memmove(&registry->entries[at + 1], &registry->entries[at], size_t(registry->count - at) * sizeof(PageRange));
        registry->entries[at] = {pageStart, static_cast<uint8_t*>(last)};
        ++registry->count;
    }
    RWLock_Unlock(&s_registryLock);
    return registered;
}

CBucketBase* MemoryManager::FindPageOwner(const void* address) {
    PageRegistry* registry = s_registry.load(std::memory_order_acquire);
    if (registry == nullptr) return nullptr;
    RWLock_WriteLock(&s_registryLock);
    CBucketBase* owner = LookUp(registry, address);
    RWLock_Unlock(&s_registryLock);
    return owner;
}

uint32_t MemoryManager::GetPoolCellSize(const void* address) {
    CBucketBase* owner = FindPageOwner(address);
    return owner != nullptr ? owner->GetCellSize() : 0;
}

bool MemoryManager::FreeToPool(void* cell) {
    CBucketBase* owner = FindPageOwner(cell);
    return owner != nullptr && owner->Free(cell);
}
