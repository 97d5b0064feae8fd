// Marking: the grey queue of objects queued for tracing, the mark bits and
// the budgeted trace loop.
#include <cstring>

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Platform/MemoryManager.h"

GCMarkBits g_GCMarkBits;

namespace {
// How often a budgeted trace reads the clock, in traced objects.
constexpr int32_t CLOCK_CHECK_INTERVAL = 32;
// The queue is a chain of fixed blocks, so that a wide graph never makes it
// copy itself into a larger block in the middle of a step; emptied blocks
// are kept for reuse (up to 8 MB of them beyond the end of a collection, so
// that the next one does not spend its steps on fresh memory).
constexpr int32_t BLOCK_ENTRIES = 4096;
constexpr int32_t SPARE_BLOCKS_KEPT = 128;

struct GreyEntry {
    ZZObjectBase* object;
    bool forced;
};

struct GreyBlock {
    GreyBlock* next;
    int32_t count;
    GreyEntry entries[BLOCK_ENTRIES];
};

// Entries are taken from the head block at the cursor and added to the tail block.
struct GreyQueue {
    GreyBlock* head = nullptr;
    GreyBlock* tail = nullptr;
    int32_t cursor = 0;
    GreyBlock* spare = nullptr;
    int32_t spareCount = 0;
};
GreyQueue g_grey;

GreyBlock* TakeBlock() {
    GreyBlock* block = g_grey.spare;
    if (block) {
        g_grey.spare = block->next;
        --g_grey.spareCount;
    } else {
        block = static_cast<GreyBlock*>(MemoryManager::Alloc(sizeof(GreyBlock), __FILE__, __LINE__, false));
        if (!block) return nullptr;
    }
    block->next = nullptr;
    block->count = 0;
    return block;
}

void RetireBlock(GreyBlock* block) {
    block->next = g_grey.spare;
    g_grey.spare = block;
    ++g_grey.spareCount;
}

bool Push(ZZObjectBase* object, bool forced) {
    GreyQueue& q = g_grey;
    if (!q.tail || q.tail->count == BLOCK_ENTRIES) {
        GreyBlock* block = TakeBlock();
        if (!block) return false;
        if (q.tail)
            q.tail->next = block;
        else
            q.head = block;
        q.tail = block;
    }
    q.tail->entries[q.tail->count++] = GreyEntry{object, forced};
    return true;
}

// Tracing an object waits on a chain of reads (the object, its member map,
// the map's entries unless the map is small, the member cells they point
// to); starting those reads
// for the objects queued a little further on lets them overlap with the
// tracing of this one.
constexpr int32_t PREFETCH_OBJECT_AHEAD = 16;
constexpr int32_t PREFETCH_MAP_AHEAD = 10;
constexpr int32_t PREFETCH_ENTRIES_AHEAD = 6;
constexpr int32_t PREFETCH_CELLS_AHEAD = 2;
// Larger maps are walked for their cells only when traced.
constexpr uint32_t PREFETCH_CELLS_CAPACITY = 16;

// Always inlined: as a function of its own it only reads memory and
// prefetches, so the compiler takes it for one without effect and drops
// every call to it.
[[gnu::always_inline]] inline void PrefetchAhead() {
    const GreyQueue& q = g_grey;
    const int32_t left = q.head->count - q.cursor;
    const GreyEntry* at = q.head->entries + q.cursor;
    if (left > PREFETCH_OBJECT_AHEAD) {
        const char* object = reinterpret_cast<const char*>(at[PREFETCH_OBJECT_AHEAD].object);
        __builtin_prefetch(object);
        __builtin_prefetch(object + 64);
    }
    if (left > PREFETCH_MAP_AHEAD) {
        if (const ObjectMemberMap* map = at[PREFETCH_MAP_AHEAD].object->members) __builtin_prefetch(map);
    }
    if (left > PREFETCH_ENTRIES_AHEAD) {
        const ObjectMemberMap* map = at[PREFETCH_ENTRIES_AHEAD].object->members;
        if (map && map->TableEntries() && map->Capacity() > 0) {
            const char* entries = reinterpret_cast<const char*>(map->TableEntries());
            __builtin_prefetch(entries);
            __builtin_prefetch(entries + 64);
        }
    }
    if (left > PREFETCH_CELLS_AHEAD) {
        const ObjectMemberMap* map = at[PREFETCH_CELLS_AHEAD].object->members;
        if (map && map->Capacity() <= PREFETCH_CELLS_CAPACITY)
            map->ForEachCell([](const RValue* cell) { __builtin_prefetch(cell); });
    }
}

bool Pop(GreyEntry& out) {
    GreyQueue& q = g_grey;
    while (q.head) {
        if (q.cursor < q.head->count) {
            out = q.head->entries[q.cursor++];
            PrefetchAhead();
            return true;
        }
        q.cursor = 0;
        if (q.head == q.tail) {
            q.head->count = 0;
            return false;
        }
        GreyBlock* done = q.head;
        q.head = done->next;
        RetireBlock(done);
    }
    return false;
}

void QueueNow(ZZObjectBase* object, bool force) {
    if ((object->flags & OBJFLAG_GREY) || object->markEpoch == g_GC.epoch) return;
    if (!force && object->generation > g_GC.followed) return;
    if (Push(object, force)) object->flags |= OBJFLAG_GREY;
}

// While tracing, the children an object queues are mostly not in the cache:
// testing each one at once would wait for its header. Instead its header is
// prefetched and the test runs a few children later, when the read has
// arrived. The trace empties this window before it returns, so nothing
// outside it ever sees a child waiting here.
constexpr uint32_t WINDOW_ENTRIES = 16;

struct ChildWindow {
    GreyEntry entries[WINDOW_ENTRIES];
    uint32_t first = 0;
    uint32_t count = 0;
    bool open = false;
};
ChildWindow g_window;

void DrainWindow() {
    ChildWindow& w = g_window;
    while (w.count > 0) {
        const GreyEntry& entry = w.entries[w.first];
        w.first = (w.first + 1) % WINDOW_ENTRIES;
        --w.count;
        QueueNow(entry.object, entry.forced);
    }
}
}  // namespace

void ZZObjectBase::QueueMark(ZZObjectBase* object, ZZObjectBase*, bool force) {
    if (!object) return;
    ChildWindow& w = g_window;
    if (!w.open) {
        QueueNow(object, force);
        return;
    }
    __builtin_prefetch(object);
    if (w.count == WINDOW_ENTRIES) {
        const GreyEntry oldest = w.entries[w.first];
        w.entries[w.first] = GreyEntry{object, force};
        w.first = (w.first + 1) % WINDOW_ENTRIES;
        QueueNow(oldest.object, oldest.forced);
        return;
    }
    w.entries[(w.first + w.count) % WINDOW_ENTRIES] = GreyEntry{object, force};
    ++w.count;
}

void GCGrey_QueueUnlooked(ZZObjectBase* object) { Push(object, true); }

void GCGrey_Reset() {
    GreyEntry entry;
    while (Pop(entry)) entry.object->flags &= ~OBJFLAG_GREY;
}

void GCGrey_Trim() {
    while (g_grey.spareCount > SPARE_BLOCKS_KEPT) {
        GreyBlock* block = g_grey.spare;
        g_grey.spare = block->next;
        --g_grey.spareCount;
        // Given back by the collector thread: a collection's last step
        // should not wait for the memory manager to return pages.
        GC_RetireBlock(block);
    }
}

bool GCGrey_Trace(bool budgeted) {
    const int32_t bitCount = g_GCTable.capacity;
    // Counted in a local (the marking calls could change the global, so the
    // compiler would store it on every object) and handed back on return.
    int64_t traced = g_GC.tracedThisStep;
    GreyEntry entry;
    g_window.open = true;
    for (;;) {
        while (Pop(entry)) {
            if (entry.forced) g_GC.forceByte = true;
            entry.object->Mark(g_GCMarkBits.words, bitCount);
            g_GC.forceByte = false;
            entry.object->flags &= ~OBJFLAG_GREY;
            ++traced;
            if (budgeted && traced % CLOCK_CHECK_INTERVAL == 0 &&
                GC_StepOver(traced, static_cast<int64_t>(g_GC.stepMinimum), g_GC.markFloor)) {
                g_GC.tracedThisStep = traced;
                g_window.open = false;
                DrainWindow();
                return false;
            }
        }
        if (g_window.count == 0) break;
        DrainWindow();
    }
    g_GC.tracedThisStep = traced;
    g_window.open = false;
    return true;
}

bool GCMarkBits_Prepare() {
    GCMarkBits& b = g_GCMarkBits;
    int32_t words = (g_GCTable.capacity + 31) / 32;
    if (words <= b.wordCount) return true;
    // The set grows ahead of the table, so that a table growing in steps
    // seldom makes it copy itself.
    if (b.wordCount > 0 && words < b.wordCount * 2) words = b.wordCount * 2;
    auto* block = static_cast<uint32_t*>(
        MemoryManager::ReAlloc(b.words, sizeof(uint32_t) * uint64_t(words), __FILE__, __LINE__));
    if (!block) return false;
    std::memset(block + b.wordCount, 0, sizeof(uint32_t) * uint64_t(words - b.wordCount));
    b.words = block;
    b.wordCount = words;
    return true;
}

void GCMarkBits_ClearRange(int32_t low, int32_t high) {
    if (high <= low) return;
    const int32_t first = low >> 5;
    int32_t last = (high - 1) >> 5;
    if (last >= g_GCMarkBits.wordCount) last = g_GCMarkBits.wordCount - 1;
    if (last >= first) std::memset(g_GCMarkBits.words + first, 0, sizeof(uint32_t) * uint64_t(last - first + 1));
}

// A long collection of a large heap runs over a hundred frames or more, and
// no other collection can run meanwhile: had the objects made during its
// marking been left out of it, every frame's short-lived garbage would pile
// up until the next collection after it. Those made above the range join
// it instead, white: the write barrier queues one stored into a marked
// object or into one outside the range, and the roots are taken again at
// every step, so the collection keeps what is reachable and frees the rest.
// Once marking ends, the range as it then stands is reserved, so that
// nothing made during the sweep lands in it unmarked.
void GCMark_AdmitNewObject(int32_t slot) {
    if (slot < g_GC.reserveHigh) return;
    if ((slot >> 5) < g_GCMarkBits.wordCount) g_GCMarkBits.words[slot >> 5] &= ~(1u << (slot & 31));
    if (slot >= g_GC.high) g_GC.high = slot + 1;
}
