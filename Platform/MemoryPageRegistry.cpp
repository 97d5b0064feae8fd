// The table of pool pages: which pool, if any, owns an address. Every release
// asks it, from any thread, so a lookup takes no lock: the table is indexed by
// the address itself, and an entry, once published, never changes.
//
// The address space is cut into granules of 64 KB. A pool page is larger than
// two granules, so a granule meets at most two pages: one that began before
// the granule and covers its first byte, and one that begins inside it. Each
// granule keeps a pointer to the record of each. The granules are grouped in
// leaves of 4 GB of address space, made on first use; the table of leaves is
// static. Pages are never unregistered (a pool gives back only the memory of
// an empty page's cells), so records and leaves live for ever.
// Everything here is in system memory, so that growing the table never
// re-enters the pools.
#include "Platform/CBucket.h"
#include "Platform/MemoryInternals.h"
#include <cstdlib>

namespace {

constexpr int kGranuleBits = 16;
constexpr int kLeafBits = 16;
constexpr int kAddressBits = 48;
constexpr int kTopBits = kAddressBits - kLeafBits - kGranuleBits;
constexpr uintptr_t kLeafMask = (uintptr_t(1) << kLeafBits) - 1;
static_assert(CBucket<8u, 131072u, true>::kPageBlockBytes > 2 * (size_t(1) << kGranuleBits),
              "a granule must not meet more than two pool pages");

// One registered page; immutable once published.
struct PageRecord {
    const uint8_t* start;
    const uint8_t* last;
    CBucketBase* owner;
};

struct Granule {
    std::atomic<const PageRecord*> covering;  // began before this granule
    std::atomic<const PageRecord*> starting;  // begins inside this granule
};

struct Leaf {
    Granule granules[size_t(1) << kLeafBits];
};

std::atomic<Leaf*> s_leaves[size_t(1) << kTopBits];
// Serialises the writers; readers never take it.
RWLock s_registryLock = QX_RWLOCK_INITIALIZER;

uintptr_t GranuleNumber(const void* address) { return reinterpret_cast<uintptr_t>(address) >> kGranuleBits; }

// The granule of an address, or null when the address lies beyond the table
// or in a leaf that was never made.
inline const Granule* FindGranule(const void* address) {
    uintptr_t number = GranuleNumber(address);
    uintptr_t top = number >> kLeafBits;
    if (top >= (uintptr_t(1) << kTopBits)) return nullptr;
    const Leaf* leaf = s_leaves[top].load(std::memory_order_acquire);
    return leaf != nullptr ? &leaf->granules[number & kLeafMask] : nullptr;
}

// The same for a writer, which makes the leaf when it is missing; null when
// the address lies beyond the table or no leaf can be made.
Granule* MakeGranule(uintptr_t number) {
    uintptr_t top = number >> kLeafBits;
    if (top >= (uintptr_t(1) << kTopBits)) return nullptr;
    Leaf* leaf = s_leaves[top].load(std::memory_order_acquire);
    if (leaf == nullptr) {
        leaf = static_cast<Leaf*>(std::calloc(1, sizeof(Leaf)));
        if (leaf == nullptr) return nullptr;
        s_leaves[top].store(leaf, std::memory_order_release);
    }
    return &leaf->granules[number & kLeafMask];
}

// True when [first, last] may be entered: it overlaps no page, and each
// granule it meets still has room for it.
bool IsVacant(const uint8_t* first, const uint8_t* last) {
    uintptr_t firstGranule = GranuleNumber(first);
    uintptr_t lastGranule = GranuleNumber(last);
    for (uintptr_t g = firstGranule; g <= lastGranule; ++g) {
        Granule* granule = MakeGranule(g);
        if (granule == nullptr) return false;
        const PageRecord* covering = granule->covering.load(std::memory_order_relaxed);
        const PageRecord* starting = granule->starting.load(std::memory_order_relaxed);
        if (g == firstGranule) {
            if (starting != nullptr || (covering != nullptr && covering->last >= first)) return false;
        } else if (covering != nullptr || (starting != nullptr && starting->start <= last)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// A page that overlaps another or would share a granule slot with one is
// refused; pool pages never do (they are larger than two granules and never
// overlap).
bool MemoryManager::RegisterPage(void* start, void* last) {
    const uint8_t* first = static_cast<const uint8_t*>(start);
    const uint8_t* end = static_cast<const uint8_t*>(last);
    if (end < first) return false;
    RWLock_WriteLock(&s_registryLock);
    bool registered = false;
    auto* record = IsVacant(first, end) ? static_cast<PageRecord*>(std::malloc(sizeof(PageRecord))) : nullptr;
    if (record != nullptr) {
        *record = {first, end, reinterpret_cast<const CBucketPage*>(first)->owner};
        uintptr_t firstGranule = GranuleNumber(first);
        uintptr_t lastGranule = GranuleNumber(end);
        for (uintptr_t g = firstGranule; g <= lastGranule; ++g) {
            Granule* granule = MakeGranule(g);
            (g == firstGranule ? granule->starting : granule->covering).store(record, std::memory_order_release);
        }
        registered = true;
    }
    RWLock_Unlock(&s_registryLock);
    return registered;
}

namespace {
// The record of the page holding address. The page start itself is never
// pool memory: cells lie behind the header.
inline const PageRecord* FindRecord(const void* address) {
    const Granule* granule = FindGranule(address);
    if (granule == nullptr) return nullptr;
    const uint8_t* target = static_cast<const uint8_t*>(address);
    if (const PageRecord* page = granule->starting.load(std::memory_order_acquire); page != nullptr && target >= page->start)
        return target > page->start && target <= page->last ? page : nullptr;
    if (const PageRecord* page = granule->covering.load(std::memory_order_acquire); page != nullptr && target <= page->last)
        return page;
    return nullptr;
}
}  // namespace

CBucketBase* MemoryManager::FindPageOwner(const void* address) {
    const PageRecord* page = FindRecord(address);
    return page != nullptr ? page->owner : nullptr;
}

CBucketPage* MemoryManager_FindPoolPage(const void* address) {
    const PageRecord* page = FindRecord(address);
    return page != nullptr ? reinterpret_cast<CBucketPage*>(const_cast<uint8_t*>(page->start)) : nullptr;
}

uint32_t MemoryManager::GetPoolCellSize(const void* address) {
    CBucketBase* owner = FindPageOwner(address);
    return owner != nullptr ? owner->GetCellSize() : 0;
}

bool MemoryManager::FreeToPool(void* cell) {
    CBucketBase* owner = FindPageOwner(cell);
    return owner != nullptr && MemoryManager_ReleaseCell(owner, cell);
}
