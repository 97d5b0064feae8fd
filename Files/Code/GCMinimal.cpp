// The collector side that never collects: an object table with slot reuse,
// the temporary-root stack, the five generation records and an idle
// collection state. The generational collector replaces this file.
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Platform/MemoryManager.h"

namespace {
// Returns at once while there is room, otherwise doubles the block: with `first` at 128 the
// capacity runs 128, 256, 512. A failed allocation leaves `items` and `capacity` as they were, so
// the caller must give up its own store and keep its count.
template <typename T>
bool GrowDoubling(T*& items, int32_t count, int32_t& capacity, int32_t first) {
    if (count < capacity) return true;
    int32_t grown = capacity ? capacity * 2 : first;
    T* block = static_cast<T*>(MemoryManager::ReAlloc(items, sizeof(T) * grown, __FILE__, __LINE__));
    if (!block) return false;
    items = block;
    capacity = grown;
    return true;
}

// A slot is free when its entry is null, and its number then sits in `freeSlots`. `used` never
// goes down, so `live` equals `used` minus `freeCount` after every call.
struct ObjectTable {
    ZZObjectBase** entries = nullptr;
    int32_t capacity = 0;
    int32_t used = 0;  // slots ever handed out
    int32_t live = 0;
    int32_t* freeSlots = nullptr;
    int32_t freeCount = 0;
    int32_t freeCapacity = 0;
};

ObjectTable g_table;
ZZObjectBase** g_tempRoots = nullptr;
int32_t g_tempRootCount = 0;
int32_t g_tempRootCapacity = 0;
GCGeneration g_generations[GC_GENERATION_COUNT];
bool g_generationsReady = false;
int32_t g_currentGeneration = 0;
// Nothing here advances it, so an object whose `markEpoch` is 1 counts as marked and is not
// queued.
uint32_t g_epoch = 1;
bool g_gameRunning = false;

struct GreyEntry {
    ZZObjectBase* object;
    bool forced;
};
GreyEntry* g_grey = nullptr;
int32_t g_greyCount = 0;
int32_t g_greyCapacity = 0;
}  // namespace

int32_t GC_AllocObjectSlot(ZZObjectBase* object) {
    ObjectTable& t = g_table;
    int32_t slot;
    // Freed slots are reused last in, first out: after freeing 3 and then 7, the next object gets
    // 7 and the one after it 3. The table grows only when none is left.
    if (t.freeCount > 0) {
        slot = t.freeSlots[--t.freeCount];
    } else {
        if (!GrowDoubling(t.entries, t.used, t.capacity, 128)) return -1;
        slot = t.used++;
    }
    t.entries[slot] = object;
    ++t.live;
    return slot;
}

void GC_FreeObjectSlot(int32_t slot) {
    ObjectTable& t = g_table;
    // The null test also stops a second free of the same slot, which would list it twice and hand
    // it to two objects.
    if (slot < 0 || slot >= t.used || !t.entries[slot]) return;
    if (!GrowDoubling(t.freeSlots, t.freeCount, t.freeCapacity, 128)) return;
    t.entries[slot] = nullptr;
    t.freeSlots[t.freeCount++] = slot;
    --t.live;
}

ZZObjectBase* GC_ObjectAt(int32_t slot) { return (slot >= 0 && slot < g_table.used) ? g_table.entries[slot] : nullptr; }
int32_t GC_LiveObjectCount() { return g_table.live; }

int32_t GC_CurrentGeneration() { return g_currentGeneration; }
void GC_SetCurrentGeneration(int32_t generation) { g_currentGeneration = generation; }
uint32_t GC_CurrentEpoch() { return g_epoch; }

// The first call with a valid index initialises all the records, so no separate set-up call is
// needed. An index out of range gives null.
GCGeneration* GC_Generation(int32_t index) {
    if (index < 0 || index >= GC_GENERATION_COUNT) return nullptr;
    if (!g_generationsReady) {
        for (int32_t i = 0; i < GC_GENERATION_COUNT; ++i) g_generations[i].Init(i);
        g_generationsReady = true;
    }
    return &g_generations[index];
}

void GCTempRoots_Push(ZZObjectBase* object) {
    if (!GrowDoubling(g_tempRoots, g_tempRootCount, g_tempRootCapacity, 1)) return;
    g_tempRoots[g_tempRootCount++] = object;
}
void GCTempRoots_Pop() {
    if (g_tempRootCount > 0) --g_tempRootCount;
}
ZZObjectBase* GCTempRoots_Top() { return g_tempRootCount > 0 ? g_tempRoots[g_tempRootCount - 1] : nullptr; }

bool GC_CollectionInProgress() { return false; }
// Low and high are both 0, an empty range that holds no slot.
int32_t GC_CollectSlotLow() { return 0; }
int32_t GC_CollectSlotHigh() { return 0; }
// One above the last valid index, so the generation test in `QueueMark` turns away no object in
// generations 0 to `GC_GENERATION_COUNT` - 1.
int32_t GC_HighestFollowedGeneration() { return GC_GENERATION_COUNT; }
bool GC_TakeForceByte() { return false; }
void GC_CountMarked() {}

int32_t GC_DisposeSlotId() { return -1; }
bool GC_GameRunning() { return g_gameRunning; }
void GC_SetGameRunning(bool running) { g_gameRunning = running; }

void ZZObjectBase::QueueMark(ZZObjectBase* object, ZZObjectBase*, bool force) {
    if (!object || (object->flags & OBJFLAG_GREY) || object->markEpoch == g_epoch) return;
    if (!force && object->generation > GC_HighestFollowedGeneration()) return;
    if (!GrowDoubling(g_grey, g_greyCount, g_greyCapacity, 1)) return;
    g_grey[g_greyCount++] = GreyEntry{object, force};
    // Set only once the entry is stored: if growing fails, the object stays unflagged and can be
    // queued by a later call.
    object->flags |= OBJFLAG_GREY;
}
