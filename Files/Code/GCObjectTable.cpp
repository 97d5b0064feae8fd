// The collector's object table: every script object has a slot in it. Slots
// of a running collection's range that it has not swept (or compacted) yet
// are never handed out, so objects made while a collection is in progress
// are never swept by it.
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/GCCompaction.h"
#include "Files/Code/GCGeneration.h"
#include "Platform/GrowDoubling.h"
#include "Platform/MemoryManager.h"
#include "Platform/MainThread.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/ZZObjectBase.h"

GCObjectTable g_GCTable;

namespace {
constexpr int32_t INITIAL_CAPACITY = 128;

// Only the chunk directory grows (a pointer per 4096 slots).
bool GrowTable(int32_t capacity) {
    GCObjectTable& t = g_GCTable;
    const int32_t chunkCount = static_cast<int32_t>((int64_t(capacity) + GC_TABLE_CHUNK_ENTRIES - 1) >> GC_TABLE_CHUNK_BITS);
    if (chunkCount > t.chunkCount) {
        auto* grown = static_cast<ZZObjectBase***>(
            MemoryManager::ReAlloc(t.chunks, sizeof(ZZObjectBase**) * uint64_t(chunkCount), __FILE__, __LINE__));
        if (!grown) return false;
        for (int32_t i = t.chunkCount; i < chunkCount; ++i) grown[i] = nullptr;
        t.chunks = grown;
        t.chunkCount = chunkCount;
    }
    t.capacity = capacity;
    // The mark bits follow the table now rather than in the next collector
    // step, which should not spend its time on fresh memory.
    GCMarkBits_Prepare();
    return true;
}

bool Available(int32_t slot) {
    return (slot < g_GC.reserveLow || slot >= g_GC.reserveHigh) && GCTable_Get(slot) == nullptr;
}

int32_t TakeFromRanges() {
    GCObjectTable& t = g_GCTable;
    while (t.rangeCount > 0) {
        GCFreeRange& top = t.ranges[t.rangeCount - 1];
        int32_t candidate = top.first++;
        if (top.first > top.last) --t.rangeCount;
        if (candidate >= 0 && candidate < t.capacity && Available(candidate)) return candidate;
    }
    return -1;
}

// While a young collection sweeps, and after it until they run out, new
// objects take the slots it has swept before any free range: the ranges hold
// the slots it freed last (the top of its range) or slots above it (where the
// table last grew), and new objects placed there would leave the low swept
// slots empty and stretch the young generation's range over them. Every later
// collection would then walk that span, and reserve it while marking, so that
// the objects made meanwhile go higher still and the table grows without end
// under steady churn. The sweep frees in slot order ahead of this walk, so
// each swept slot is looked at once.
int32_t TakeBehindSweep() {
    const int32_t end = g_GC.reuseEnd < g_GCTable.capacity ? g_GC.reuseEnd : g_GCTable.capacity;
    const int32_t low = g_GC.reserveLow, high = g_GC.reserveHigh;
    int32_t slot = g_GC.reuseFrom;
    for (; slot < end; ++slot) {
        // A collection that began since reserves its range: the walk goes on above it.
        if (slot >= low && slot < high) {
            slot = high - 1;
            continue;
        }
        if (GCTable_Get(slot) == nullptr) {
            g_GC.reuseFrom = slot + 1;
            return slot;
        }
    }
    g_GC.reuseFrom = slot;
    return -1;
}

int32_t ScanForFreeSlot() {
    GCObjectTable& t = g_GCTable;
    const int32_t low = g_GC.reserveLow, high = g_GC.reserveHigh;
    const int32_t end = low < t.capacity ? low : t.capacity;
    for (int32_t s = t.searchStart; s < end; ++s)
        if (Available(s)) return s;
    const int32_t from = t.searchStart > high ? t.searchStart : high;
    const int32_t count = low + t.capacity - from;
    for (int32_t n = 0, s = from; n < count; ++n, ++s) {
        if (s >= t.capacity) s = 0;
        if (Available(s)) return s;
    }
    const int32_t last = t.searchStart < t.capacity ? t.searchStart : t.capacity;
    for (int32_t s = high; s < last; ++s)
        if (Available(s)) return s;
    return -1;
}

// The side byte of an object given a slot: every object starts in the
// current generation.
uint8_t SideOfNew(const ZZObjectBase* object) {
    const int32_t kind = object->objectKind;
    uint8_t side = static_cast<uint8_t>(g_GC.currentGeneration & GC_SIDE_GENERATION);
    if (ObjectKind_ClearsMoreWhenFreed(kind)) side |= GC_SIDE_HEADER;
    if (kind == OBJKIND_INSTANCE) side |= GC_SIDE_INSTANCE;
    return side;
}

// The side byte of the object's slot, or null for an object without one.
// The slot's chunk is read once: every instance destroyed asks this.
uint8_t* SideOf(const ZZObjectBase* object) {
    const int32_t slot = object->gcSlot;
    if (slot < 0 || slot >= g_GCTable.capacity) return nullptr;
    ZZObjectBase** chunk = g_GCTable.chunks[slot >> GC_TABLE_CHUNK_BITS];
    const int32_t entry = slot & (GC_TABLE_CHUNK_ENTRIES - 1);
    if (chunk == nullptr || chunk[entry] != object) return nullptr;
    return GCTable_SideBytes(chunk) + entry;
}
}  // namespace

void GCTable_MarkSide(const ZZObjectBase* object, uint8_t bits) {
    if (uint8_t* side = SideOf(object)) *side |= bits;
}

void GC_NoteWeakReferenced(const ZZObjectBase* object) {
    if (uint8_t* side = SideOf(object)) *side = static_cast<uint8_t>((*side | GC_SIDE_HEADER) & ~GC_SIDE_UNLINKED);
}

void GC_NoteInstanceUnlinked(const ZZObjectBase* object) {
    if (uint8_t* side = SideOf(object)) *side |= GC_SIDE_UNLINKED;
}

void GC_NoteInstanceLinked(const ZZObjectBase* object) {
    if (uint8_t* side = SideOf(object)) *side &= static_cast<uint8_t>(~GC_SIDE_UNLINKED);
}

bool GCTable_SetInNewChunk(int32_t slot, ZZObjectBase* object) {
    if (!object) return true;
    ZZObjectBase**& chunk = g_GCTable.chunks[slot >> GC_TABLE_CHUNK_BITS];
    chunk = static_cast<ZZObjectBase**>(MemoryManager::Alloc(
        (sizeof(ZZObjectBase*) + sizeof(uint8_t)) * GC_TABLE_CHUNK_ENTRIES, __FILE__, __LINE__, true));
    if (!chunk) return false;
    chunk[slot & (GC_TABLE_CHUNK_ENTRIES - 1)] = object;
    return true;
}

void GCTable_PushRange(int32_t first, int32_t last) {
    GCObjectTable& t = g_GCTable;
    // Slots freed one after another (as a sweep frees them) join one range.
    if (t.rangeCount > 0 && t.ranges[t.rangeCount - 1].last + 1 == first) {
        t.ranges[t.rangeCount - 1].last = last;
        return;
    }
    if (!GrowDoubling(t.ranges, t.rangeCount, t.rangeCapacity, 16)) return;
    t.ranges[t.rangeCount++] = GCFreeRange{first, last};
}

bool GCTable_Ensure() {
    if (g_GCTable.chunks) return true;
    if (!GrowTable(INITIAL_CAPACITY)) return false;
    GCTable_PushRange(0, INITIAL_CAPACITY - 1);
    return true;
}

int32_t GC_AllocObjectSlot(ZZObjectBase* object) {
    CheckMainThread(
        "You are allocating a struct/array on a thread - this can also be caused by putting an object\\array into a "
        "data structure (i.e. a ds_map) on a thread");
    if (!GCTable_Ensure()) return -1;
    GCObjectTable& t = g_GCTable;
    int32_t slot = g_GC.phase == GC_PHASE_COMPACT ? GCCompaction_TakeFront() : TakeBehindSweep();
    if (slot < 0) slot = TakeFromRanges();
    // A full table has no free slot to scan for (the scan would visit every
    // slot each time a growing table fills).
    if (slot < 0 && t.live < t.capacity) slot = ScanForFreeSlot();
    if (slot < 0) {
        // The table grows only once no slot outside a running collection's
        // reservation is free. Growing by the reservation as well (it holds
        // the survivors too) let the table, and with it the slot span of the
        // young objects and so of every later collection, grow without end
        // under steady churn.
        const int32_t old = t.capacity;
        int64_t wanted = int64_t(old) * 3 / 2;
        if (wanted > INT32_MAX) wanted = INT32_MAX;
        if (wanted <= old || !GrowTable(static_cast<int32_t>(wanted))) return -1;
        GCTable_PushRange(old, t.capacity - 1);
        slot = TakeFromRanges();
    }
    if (slot < 0) return -1;
    // The entry and the side byte are written from one read of the chunk.
    ZZObjectBase** chunk = t.chunks[slot >> GC_TABLE_CHUNK_BITS];
    const int32_t entry = slot & (GC_TABLE_CHUNK_ENTRIES - 1);
    if (chunk != nullptr) {
        chunk[entry] = object;
    } else {
        if (!GCTable_SetInNewChunk(slot, object)) return -1;
        chunk = t.chunks[slot >> GC_TABLE_CHUNK_BITS];
    }
    GCTable_SideBytes(chunk)[entry] = SideOfNew(object);
    t.searchStart = slot;
    ++t.live;
    ++t.made;
    // Every allocation passes here: only a running collection needs to know
    // (the phase reads "mark" while no collection runs).
    if (g_GC.phase == GC_PHASE_COMPACT) {
        GCCompaction_NoteNewObject(GC_CurrentGeneration(), slot);
    } else if (g_GC.state == GC_STATE_IN_PROGRESS) {
        if (g_GC.phase == GC_PHASE_MARK) GCMark_AdmitNewObject(slot);
        GCSweep_NoteNewObject(GC_CurrentGeneration(), slot);
    }
    return slot;
}

namespace {
// Slots [first, last], their entries already null, become free.
void ReleaseSlots(int32_t first, int32_t last) {
    GCObjectTable& t = g_GCTable;
    // A sweep frees slots by the hundred thousand: the free-range stack is
    // not grown for them. Slots that find no room there are found by the
    // scan from the search start, which is lowered to them.
    if (t.rangeCount < t.rangeCapacity || (t.rangeCount > 0 && t.ranges[t.rangeCount - 1].last + 1 == first))
        GCTable_PushRange(first, last);
    if (first < t.searchStart) t.searchStart = first;
    t.live -= last - first + 1;
}
}  // namespace

void GC_FreeObjectSlot(int32_t slot) {
    GCObjectTable& t = g_GCTable;
    if (slot < 0 || slot >= t.capacity || !GCTable_Get(slot)) return;
    GCTable_Set(slot, nullptr);
    ReleaseSlots(slot, slot);
}

void GCTable_EndFreedRun(GCFreedRun& run) {
    if (run.first >= 0) ReleaseSlots(run.first, run.last);
    run = GCFreedRun{};
}

namespace {
// The table keeps half again the slots its objects reach and a step's new
// objects take, as it grows by half when full, and gives back its top only
// once it holds twice that: a table that shrank to fit would grow again
// within a frame or two (a game whose objects all die within a frame has
// next to none at the end of a collection).
constexpr int64_t KEPT_NUMERATOR = 3;
constexpr int64_t KEPT_DENOMINATOR = 2;
constexpr int64_t GIVE_BACK_FACTOR = 2;
// Chunks given back by one call, each read whole first (4096 entries) to
// make sure it is empty: a few tens of microseconds.
constexpr int32_t GIVE_BACK_CHUNKS = 16;

// Free ranges lose the slots at and above the new capacity.
void ClipRanges(int32_t capacity) {
    GCObjectTable& t = g_GCTable;
    int32_t kept = 0;
    for (int32_t i = 0; i < t.rangeCount; ++i) {
        GCFreeRange range = t.ranges[i];
        if (range.first >= capacity) continue;
        if (range.last >= capacity) range.last = capacity - 1;
        t.ranges[kept++] = range;
    }
    t.rangeCount = kept;
}

bool ChunkEmpty(ZZObjectBase* const* entries) {
    for (int32_t i = 0; i < GC_TABLE_CHUNK_ENTRIES; ++i)
        if (entries[i]) return false;
    return true;
}
}  // namespace

void GCTable_GiveBackTop(int64_t madePerStep) {
    GCObjectTable& t = g_GCTable;
    if (g_GC.state != GC_STATE_IDLE || !t.chunks) return;
    int32_t top = -1;
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g)
        if (GC_Generation(g)->highestSlot > top) top = GC_Generation(g)->highestSlot;
    const int64_t wanted = (int64_t(top) + 1 + madePerStep) * KEPT_NUMERATOR / KEPT_DENOMINATOR;
    if (int64_t(t.capacity) < GIVE_BACK_FACTOR * wanted || t.capacity <= GC_TABLE_CHUNK_ENTRIES) return;
    int64_t capacity = (wanted + GC_TABLE_CHUNK_ENTRIES - 1) & ~int64_t(GC_TABLE_CHUNK_ENTRIES - 1);
    if (capacity < GC_TABLE_CHUNK_ENTRIES) capacity = GC_TABLE_CHUNK_ENTRIES;
    int32_t chunk = (t.capacity - 1) >> GC_TABLE_CHUNK_BITS;
    const int32_t lowest = static_cast<int32_t>(capacity >> GC_TABLE_CHUNK_BITS);
    // From the top down, as long as the chunks are empty (the generations'
    // ranges cover every object, so they are, unless a range is stale).
    for (int32_t given = 0; chunk >= lowest && given < GIVE_BACK_CHUNKS; --chunk, ++given) {
        ZZObjectBase**& entries = t.chunks[chunk];
        if (entries && !ChunkEmpty(entries)) break;
        GC_RetireBlock(entries);
        entries = nullptr;
    }
    const int32_t kept = (chunk + 1) << GC_TABLE_CHUNK_BITS;
    if (kept >= t.capacity) return;
    t.capacity = kept;
    ClipRanges(kept);
    if (t.searchStart > kept) t.searchStart = kept;
}

ZZObjectBase* GC_ObjectAt(int32_t slot) {
    return (slot >= 0 && slot < g_GCTable.capacity) ? GCTable_Get(slot) : nullptr;
}

int32_t GC_LiveObjectCount() { return g_GCTable.live; }

ZZObjectBase* GC_FindLiveObject(uintptr_t address) {
    if (address == 0 || g_GCTable.chunks == nullptr) return nullptr;
    for (int32_t slot = 0; slot < g_GCTable.capacity; ++slot) {
        ZZObjectBase* object = GCTable_Get(slot);
        if (object != nullptr && reinterpret_cast<uintptr_t>(object) == address) return object;
    }
    return nullptr;
}

RValueArray* GC_FindLiveArray(uintptr_t address) {
    if (address == 0 || g_GCTable.chunks == nullptr) return nullptr;
    for (int32_t slot = 0; slot < g_GCTable.capacity; ++slot) {
        ZZObjectBase* object = GCTable_Get(slot);
        if (object == nullptr || object->objectKind != OBJKIND_ARRAY) continue;
        auto* holder = static_cast<GCArrayThing*>(object);
        if (!holder->FreedDeferred() && reinterpret_cast<uintptr_t>(holder->array) == address) return holder->array;
    }
    return nullptr;
}
