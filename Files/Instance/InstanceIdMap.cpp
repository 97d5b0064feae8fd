// The id map: from instance id to instance, several entries per id allowed,
// the first entry of an id the oldest. Instances are owned by the collector,
// not by the map.
//
// Ids are handed out one after another, and a frame that makes or destroys
// thousands of instances enters, finds and removes them in that order. The
// map keeps the ids in pages of consecutive ids, a pointer each: such a
// frame walks each page from its first line to its last, which the
// processor fetches ahead, where a hash of single ids would touch a line
// out of the cache for every few instances. A page lives while it holds an
// entry; a small table finds the page of an id, and the last page used is
// kept at hand, which is all a run of consecutive ids asks for.
//
// A page holds an id's first entry; the later entries of an id (rare: an id
// set again, an instance entered twice) wait in the overflow list in the
// order they were entered, and the oldest of them takes the page's place
// when the first goes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Files/Instance/CInstance.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr uint32_t kPageIdBits = 6;
constexpr int32_t kPageIds = 1 << kPageIdBits;
// Few ids of a page stay live for long in most games; a game that keeps one
// instance in a page of consecutive ids pays the page (528 bytes) for it.
struct IdPage {
    int32_t number;          // id >> kPageIdBits of every id the page holds
    uint32_t used;           // entries in `first`
    uint32_t overflowCount;  // entries of the page's ids in the overflow list
    CInstance* first[kPageIds];
};

// The pages emptied recently, used again before the allocator is asked: a
// frame's churn empties and fills about one page per 64 instances.
constexpr uint32_t kSparePages = 64;

struct DirectoryEntry {
    IdPage* page;  // null: a free place
    int32_t number;
};

// Open addressing with linear probing over a power-of-two table kept at most
// half full; a removal moves back the entries of the run behind it.
struct PageDirectory {
    DirectoryEntry* entries = nullptr;
    uint32_t mask = 0;   // capacity - 1
    uint32_t shift = 0;  // 32 - log2(capacity)
    uint32_t count = 0;
};

struct OverflowEntry {
    CInstance* instance;
    int32_t id;
};

PageDirectory s_directory;
IdPage* s_lastPage = nullptr;  // the page last found or made, or null
IdPage* s_spare[kSparePages];
uint32_t s_spareCount = 0;
std::vector<OverflowEntry> s_overflow;
uint32_t s_count = 0;  // entries, overflow included

int32_t PageNumberOf(int32_t id) { return id >> kPageIdBits; }
uint32_t SlotOf(int32_t id) { return static_cast<uint32_t>(id) & (kPageIds - 1); }

// The entries of the next ids are asked for two lines ahead: a frame that
// goes through its instances in id order reaches them next, and a page's
// lines lie apart from the last page's, where the processor's own fetching
// ahead does not follow.
constexpr uint32_t kPrefetchSlots = 16;
void PrefetchAhead(IdPage* page, uint32_t slot) {
    if (slot + kPrefetchSlots < kPageIds) __builtin_prefetch(&page->first[slot + kPrefetchSlots], 1);
}

// Fibonacci hashing: the product's top bits.
uint32_t HomeOf(const PageDirectory& directory, int32_t number) {
    return (static_cast<uint32_t>(number) * 0x9E3779B1u) >> directory.shift;
}

// The directory's probe, for a number other than the last page's.
[[gnu::noinline]] IdPage* FindPageInDirectory(int32_t number) {
    if (s_directory.count == 0) return nullptr;
    for (uint32_t i = HomeOf(s_directory, number); s_directory.entries[i].page != nullptr; i = (i + 1) & s_directory.mask) {
        if (s_directory.entries[i].number == number) return s_lastPage = s_directory.entries[i].page;
    }
    return nullptr;
}

// Taken in line by the entry, the look-up and the removal: a run of
// consecutive ids finds the last page used nearly every time.
[[gnu::always_inline]] inline IdPage* FindPage(int32_t number) {
    if (__builtin_expect(s_lastPage != nullptr && s_lastPage->number == number, 1)) return s_lastPage;
    return FindPageInDirectory(number);
}

void PlaceInDirectory(PageDirectory& directory, IdPage* page) {
    uint32_t i = HomeOf(directory, page->number);
    while (directory.entries[i].page != nullptr) i = (i + 1) & directory.mask;
    directory.entries[i] = DirectoryEntry{page, page->number};
    ++directory.count;
}

// The first directory has room for 32 pages before it grows.
constexpr uint32_t kFirstDirectoryBits = 6;

// Doubles the directory (makes the first); false when no memory was left,
// the directory unchanged.
bool GrowDirectory() {
    const uint32_t shift = s_directory.entries != nullptr ? s_directory.shift - 1 : 32 - kFirstDirectoryBits;
    const uint32_t capacity = 1u << (32 - shift);
    const uint64_t bytes = sizeof(DirectoryEntry) * uint64_t(capacity);
    auto* entries = static_cast<DirectoryEntry*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true));
    if (entries == nullptr) {
        MemoryManager::ReportAllocationFailure(bytes);
        return false;
    }
    PageDirectory grown{entries, capacity - 1, shift, 0};
    for (uint32_t i = 0; s_directory.entries != nullptr && i <= s_directory.mask; ++i)
        if (s_directory.entries[i].page != nullptr) PlaceInDirectory(grown, s_directory.entries[i].page);
    MemoryManager::Free(s_directory.entries);
    s_directory = grown;
    return true;
}

// A new empty page for the number, entered in the directory; null when no
// memory was left.
IdPage* MakePage(int32_t number) {
    if ((s_directory.count + 1) * 2 > s_directory.mask + 1 || s_directory.entries == nullptr) {
        if (!GrowDirectory()) return nullptr;
    }
    IdPage* page = s_spareCount > 0 ? s_spare[--s_spareCount]
                                    : static_cast<IdPage*>(MemoryManager::Alloc(sizeof(IdPage), __FILE__, __LINE__, false));
    if (page == nullptr) {
        MemoryManager::ReportAllocationFailure(sizeof(IdPage));
        return nullptr;
    }
    page->number = number;
    page->used = 0;
    page->overflowCount = 0;
    std::memset(page->first, 0, sizeof page->first);
    PlaceInDirectory(s_directory, page);
    return s_lastPage = page;
}

void ReleasePage(IdPage* page) {
    if (s_lastPage == page) s_lastPage = nullptr;
    if (s_spareCount < kSparePages)
        s_spare[s_spareCount++] = page;
    else
        MemoryManager::Free(page);
}

// Takes an empty page out of the directory, moving back the entries of the
// run behind it that sit past their home, and lets it go.
void DropPage(IdPage* page) {
    PageDirectory& d = s_directory;
    uint32_t hole = HomeOf(d, page->number);
    while (d.entries[hole].page != page) hole = (hole + 1) & d.mask;
    for (uint32_t j = (hole + 1) & d.mask; d.entries[j].page != nullptr; j = (j + 1) & d.mask) {
        // An entry may fill the hole when its home does not lie in (hole, j].
        const uint32_t home = HomeOf(d, d.entries[j].number);
        if (((j - home) & d.mask) >= ((j - hole) & d.mask)) {
            d.entries[hole] = d.entries[j];
            hole = j;
        }
    }
    d.entries[hole] = DirectoryEntry{nullptr, 0};
    --d.count;
    ReleasePage(page);
}

// The place of the first overflow entry of the id for which `match` holds,
// or the list's end.
template <typename Match>
std::vector<OverflowEntry>::iterator FindOverflow(int32_t id, Match match) {
    return std::find_if(s_overflow.begin(), s_overflow.end(),
                        [&](const OverflowEntry& e) { return e.id == id && match(e.instance); });
}

// Every page back to the allocator, spares too.
void FreeAllPages() {
    for (uint32_t i = 0; s_directory.entries != nullptr && i <= s_directory.mask; ++i) {
        if (s_directory.entries[i].page != nullptr) MemoryManager::Free(s_directory.entries[i].page);
        s_directory.entries[i] = DirectoryEntry{nullptr, 0};
    }
    s_directory.count = 0;
    while (s_spareCount > 0) MemoryManager::Free(s_spare[--s_spareCount]);
    s_lastPage = nullptr;
    s_overflow.clear();
    s_count = 0;
}

// The shutdown order groups instances by the low bits of their ids, as the
// map of 512 fixed chains of earlier versions emptied them.
constexpr uint32_t kShutdownGroupMask = 511;

} // namespace

void InstanceIdMap_Insert(CInstance* instance) {
    if (instance == nullptr) return;
    const int32_t id = instance->i_id;
    IdPage* page = FindPage(PageNumberOf(id));
    if (page == nullptr && (page = MakePage(PageNumberOf(id))) == nullptr) return;
    PrefetchAhead(page, SlotOf(id));
    CInstance*& first = page->first[SlotOf(id)];
    if (first == nullptr) {
        first = instance;
        ++page->used;
    } else {
        s_overflow.push_back(OverflowEntry{instance, id});
        ++page->overflowCount;
    }
    ++s_count;
}

void InstanceIdMap_Remove(CInstance* instance) {
    if (instance == nullptr || s_count == 0) return;
    const int32_t id = instance->i_id;
    IdPage* page = FindPage(PageNumberOf(id));
    if (page == nullptr) return;
    PrefetchAhead(page, SlotOf(id));
    CInstance*& first = page->first[SlotOf(id)];
    if (first == nullptr) return;
    if (page->overflowCount > 0) {
        // The instance's first entry: the page's, else its oldest later one.
        if (first == instance) {
            auto next = FindOverflow(id, [](const CInstance*) { return true; });
            if (next != s_overflow.end()) {
                first = next->instance;
                s_overflow.erase(next);
                --page->overflowCount;
                --s_count;
                return;
            }
        } else {
            auto entry = FindOverflow(id, [instance](const CInstance* e) { return e == instance; });
            if (entry != s_overflow.end()) {
                s_overflow.erase(entry);
                --page->overflowCount;
                --s_count;
            }
            return;
        }
    }
    if (first != instance) return;
    first = nullptr;
    --s_count;
    if (--page->used == 0) DropPage(page);
}

CInstance* InstanceIdMap_Find(int32_t id) {
    if (s_count == 0) return nullptr;
    IdPage* page = FindPage(PageNumberOf(id));
    if (page == nullptr) return nullptr;
    PrefetchAhead(page, SlotOf(id));
    return page->first[SlotOf(id)];
}

void Instance_DeleteAll() {
    if (s_count == 0) return;
    // Taken out of the map first: deleting an instance reads nothing of it.
    // An id's first entry comes before its later ones, which keep their order.
    std::vector<OverflowEntry> entries;
    entries.reserve(s_count);
    for (uint32_t i = 0; i <= s_directory.mask; ++i) {
        const IdPage* page = s_directory.entries[i].page;
        if (page == nullptr) continue;
        for (int32_t slot = 0; slot < kPageIds; ++slot)
            if (page->first[slot] != nullptr)
                entries.push_back(OverflowEntry{page->first[slot], page->number * kPageIds + slot});
    }
    entries.insert(entries.end(), s_overflow.begin(), s_overflow.end());
    FreeAllPages();
    std::stable_sort(entries.begin(), entries.end(), [](const OverflowEntry& a, const OverflowEntry& b) {
        const uint32_t ga = static_cast<uint32_t>(a.id) & kShutdownGroupMask;
        const uint32_t gb = static_cast<uint32_t>(b.id) & kShutdownGroupMask;
        return ga != gb ? ga < gb : a.id < b.id;
    });
    for (const OverflowEntry& entry : entries) delete entry.instance;
}

void InstanceIdMap_Clear() { FreeAllPages(); }
