#pragma once
// The collector services that objects, arrays and value copies rely on: the
// object table, the temporary-root stack, generations, the epoch and the state
// of a collection in progress. The collector's own interface (steps, full
// collections, the thread, roots, tuning) is in GCCollector.h.
#include <cstdint>

class ZZObjectBase;
struct GCGeneration;

constexpr int32_t GC_GENERATION_COUNT = 5;
// Generation of everything made while the game file loads: never collected before game end.
constexpr int32_t GC_LOAD_GENERATION = 4;

// Gives a new object a slot in the object table; returns the slot (-1 when
// the table cannot grow).
int32_t GC_AllocObjectSlot(ZZObjectBase* object);
// What a new object's constructor does in one call: gives it a slot, puts
// it in the current generation and widens that generation's slot range
// over the slot.
void GC_PlaceNewObject(ZZObjectBase* object);
// Gives a slot back: entry null, the slot free again, the live count lowered.
void GC_FreeObjectSlot(int32_t slot);
// The object has been given a weak reference: the sweep reads it before it
// frees it, to clear them.
void GC_NoteWeakReferenced(const ZZObjectBase* object);
// An instance has left every list it can be in and has no weak reference:
// the sweep may free it without reading it, until it is linked again.
void GC_NoteInstanceUnlinked(const ZZObjectBase* object);
void GC_NoteInstanceLinked(const ZZObjectBase* object);
// The object in a table slot, or null.
ZZObjectBase* GC_ObjectAt(int32_t slot);
int32_t GC_LiveObjectCount();

int32_t GC_CurrentGeneration();
// The loader sets GC_LOAD_GENERATION while the game file's chunks are read, 0 afterwards.
void GC_SetCurrentGeneration(int32_t generation);
uint32_t GC_CurrentEpoch();
GCGeneration* GC_Generation(int32_t index);

// The temporary-root stack: its top is the container that value copies pass
// to the write barrier. It is not a root set. Every store into an object
// pushes and pops it, so the common cases are inline. A push that finds no
// room is still counted, so that pops stay paired; such entries hold nothing.
struct GCTempRootStack {
    ZZObjectBase** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
extern GCTempRootStack g_GCTempRoots;
// A push onto a full stack: grows it first.
void GCTempRoots_PushGrowing(ZZObjectBase* object);
inline void GCTempRoots_Push(ZZObjectBase* object) {
    GCTempRootStack& stack = g_GCTempRoots;
    if (stack.count < stack.capacity) {
        stack.items[stack.count++] = object;
        return;
    }
    GCTempRoots_PushGrowing(object);
}
// Pops count entries (never below empty).
inline void GCTempRoots_Pop(int32_t count = 1) {
    GCTempRootStack& stack = g_GCTempRoots;
    stack.count = count >= stack.count ? 0 : stack.count - count;
}
inline ZZObjectBase* GCTempRoots_Top() {
    const GCTempRootStack& stack = g_GCTempRoots;
    if (stack.count == 0 || stack.count > stack.capacity) return nullptr;
    return stack.items[stack.count - 1];
}
inline int32_t GCTempRoots_Depth() { return g_GCTempRoots.count; }

// Whether a collection is marking (or running dispose handlers, which may
// mark more), as the write barrier needs to know.
bool GC_CollectionInProgress();
// Whether the collection in progress found the object unreachable and has
// not freed it yet: weak references no longer hand it out.
bool GC_AwaitingSweep(const ZZObjectBase* object);
// Slot range [low, high) being collected.
int32_t GC_CollectSlotLow();
int32_t GC_CollectSlotHigh();
// While a collection is in progress: the oldest generation whose objects it
// will raise by one when it compacts; -1 otherwise. The write barrier
// remembers a container of such a generation as the generation it may get,
// since the object stored into it, made during the collection, stays young.
int32_t GC_PromotingThrough();
// Highest generation the markers follow (5 when none is being collected).
int32_t GC_HighestFollowedGeneration();
// The collector's force byte, consumed by ZZObjectBase::Mark.
bool GC_TakeForceByte();
// Counts one object marked in this collection.
void GC_CountMarked();

// Cached slot id of "@@Dispose@@" (-1 until resolved) and whether the game runs.
int32_t GC_DisposeSlotId();
bool GC_GameRunning();

// Scope guard for a temporary root around a store into an object.
class GCTempRoot {
public:
    explicit GCTempRoot(ZZObjectBase* object) { GCTempRoots_Push(object); }
    ~GCTempRoot() { GCTempRoots_Pop(); }
    GCTempRoot(const GCTempRoot&) = delete;
    GCTempRoot& operator=(const GCTempRoot&) = delete;
};
