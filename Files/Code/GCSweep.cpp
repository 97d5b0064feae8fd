#include "Files/Code/GCSweep.h"

#include <algorithm>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/RValueRoutines.h"
#include "Files/Instance/ZZObjectBase.h"

namespace {
// Work units of the budget: visiting a slot is one; running a dispose
// handler costs about as much as visiting this many.
constexpr int32_t DISPOSE_UNITS = 16;

void RemoveFromRememberedSets(ZZObjectBase* object, int32_t index) {
    for (int32_t g = 0; g <= index; ++g) GC_Generation(g)->remembered->Remove(object);
}

int32_t RangeEnd() { return g_GC.high < g_GCTable.capacity ? g_GC.high : g_GCTable.capacity; }

// The objects the sweep reads (see GC_SIDE_HEADER) come in slot order,
// which is seldom their order in memory: the reads of those a little ahead
// are started early so that they overlap.
constexpr int32_t PREFETCH_AHEAD = 16;

// Such a dead object's header is read whole (its weak references are
// cleared through its virtual table).
[[gnu::always_inline]] inline void PrefetchObject(const ZZObjectBase* object) {
    __builtin_prefetch(reinterpret_cast<const char*>(object) + 64, 1);
    __builtin_prefetch(object, 1);
}

// A sweep its step's share leaves this small a part of its range (a
// thirty-second of the dead objects the step freed, in slots) goes on to its
// end: under steady churn such a remainder, left to the next step, ended the
// collection there, the next one began with two steps' objects, and the
// share again fell a little short of them (the slots between the dead cost a
// visit each), so that the game freed two steps' objects every other step.
constexpr int32_t REMAINDER_PER_FREED = 32;

// A dead instance also leaves the frame's lists, which reads and writes the
// cache line after the header (its side byte says it is one).
[[gnu::always_inline]] inline void PrefetchInstanceLinks(const ZZObjectBase* object) {
    __builtin_prefetch(reinterpret_cast<const char*>(object) + 128, 1);
}

// Starts the reads of the object in a slot a little ahead when the sweep
// will read it: a dead one of the collected generations whose side byte
// asks for it.
[[gnu::always_inline]] inline void FetchAhead(ZZObjectBase* const* entries, const uint8_t* sides, int32_t slot,
                                              int32_t index) {
    const int32_t i = slot & (GC_TABLE_CHUNK_ENTRIES - 1);
    const uint8_t side = sides[i];
    if (!GCSide_ReadOnSweep(side) || (side & GC_SIDE_GENERATION) > index || GCMarkBits_Test(slot)) return;
    const ZZObjectBase* object = entries[i];
    if (!object) return;
    PrefetchObject(object);
    if (side & GC_SIDE_INSTANCE) PrefetchInstanceLinks(object);
}

// The sweep goes over the table in groups of this many slots, one word of
// mark bits each (a chunk holds a whole number of them).
constexpr int32_t SWEEP_GROUP_SLOTS = 32;
static_assert(GC_TABLE_CHUNK_ENTRIES % SWEEP_GROUP_SLOTS == 0 && GCDeadBlock::CAPACITY % SWEEP_GROUP_SLOTS == 0);

// Under churn most groups hold dead objects only, none of which the sweep
// needs to read (see GC_SIDE_HEADER) or leave alone: such a group, from its
// first slot `s`, is listed for freeing as a whole, as the sweep would list
// its objects one by one, with one test of its mark word, its side bytes
// and its entries instead of a dozen per slot. False, listing nothing, for
// any other group (or when the list's last block cannot take a whole group).
bool ListGroupUnread(ZZObjectBase** entries, const uint8_t* sides, int32_t s, int32_t index, GCFreedRun& run) {
    const int32_t first = s & (GC_TABLE_CHUNK_ENTRIES - 1);
    if (g_GCMarkBits.words[s >> 5] != 0) return false;
    uint64_t words[SWEEP_GROUP_SLOTS / 8];
    std::memcpy(words, sides + first, sizeof(words));
    uint64_t notUnread = 0;
    for (const uint64_t word : words) notUnread |= GCSide_NotFreedUnread8(word, index);
    if (notUnread != 0) return false;
    GCDeadBlock* block = g_GCHandOver.list.last;
    if (!block || block->count > GCDeadBlock::CAPACITY - SWEEP_GROUP_SLOTS) {
        // A full block is followed by a new one; a part-filled one is
        // filled up slot by slot.
        if (block && block->count < GCDeadBlock::CAPACITY) return false;
        if (!GCHandOver_AddBlock()) return false;
        block = g_GCHandOver.list.last;
    }
    // Moved past the block's count first, the entries cleared in the same
    // pass (a separate clearing compiles to a string store, slow to start
    // for 256 bytes): an empty slot among them (a side byte means nothing
    // there) puts the entries back and leaves the list as it was (a block
    // added for them stays for the objects listed next).
    ZZObjectBase** objects = block->objects + block->count;
    int32_t* slots = block->slots + block->count;
    bool empty = false;
    for (int32_t k = 0; k < SWEEP_GROUP_SLOTS; ++k) {
        ZZObjectBase* object = entries[first + k];
        empty |= object == nullptr;
        objects[k] = object;
        slots[k] = s + k;
        entries[first + k] = nullptr;
    }
    if (empty) {
        std::memcpy(entries + first, objects, SWEEP_GROUP_SLOTS * sizeof(*entries));
        return false;
    }
    block->count += SWEEP_GROUP_SLOTS;
    g_GCHandOver.count += SWEEP_GROUP_SLOTS;
    if (s != run.last + 1) {
        GCTable_EndFreedRun(run);
        run.first = s;
    }
    run.last = s + SWEEP_GROUP_SLOTS - 1;
    return true;
}

void Keep(int32_t generation, int32_t slot) {
    if (generation < 0 || generation >= GC_GENERATION_COUNT) return;
    if (slot < g_GC.keptLowest[generation]) g_GC.keptLowest[generation] = slot;
    if (slot > g_GC.keptHighest[generation]) g_GC.keptHighest[generation] = slot;
}

// Sweeps the slot `s` of a chunk's `entries` and `sides` (up to `chunkEnd`)
// on its own: a survivor is counted and kept, a dead object of the collected
// generations listed (read first when its side byte asks for it). False,
// leaving the slot to a later slice, when there is no memory left to list
// its object: freeing it by other means would break the order in which the
// values and array holders of dead objects are let go.
bool SweepSlot(ZZObjectBase** entries, const uint8_t* sides, int32_t s, int32_t chunkEnd, int32_t index,
               GCFreedRun& run, GCBudget& budget, int32_t freeUnits) {
    const int32_t i = s & (GC_TABLE_CHUNK_ENTRIES - 1);
    ZZObjectBase* object = entries[i];
    // Empty slots lie in long runs (what the last sweep freed and nothing
    // took since): they are passed without looking ahead, which leaves only
    // the first objects after such a run unfetched.
    if (!object) return true;
    if (s + PREFETCH_AHEAD < chunkEnd) FetchAhead(entries, sides, s + PREFETCH_AHEAD, index);
    const uint8_t side = sides[i];
    const int32_t generation = side & GC_SIDE_GENERATION;
    if (GCMarkBits_Test(s)) {
        ++g_GC.survivors;
        if (generation <= index) Keep(generation, s);
        return true;
    }
    if (generation > index) return true;
    if (!GCHandOver_Room()) return false;
    // Most dead objects are freed without being read here: the slot number
    // is checked and cleared where the object is freed.
    int32_t listedSlot = s;
    if (GCSide_ReadOnSweep(side)) {
        if (object->gcSlot != s) {
            g_RunnerConsole->Output("Entry in wrong slot - entry = %d, actual = %d\n", object->gcSlot, s);
            object->gcSlot = s;
        }
        if (object->flags & OBJFLAG_REMEMBERED) RemoveFromRememberedSets(object, index);
        object->ClearWeakRefs();
        object->gcSlot = -1;
        listedSlot = -1;
    }
    GCTable_FreeInRun(run, entries, s);
    GCHandOver_Append(object, listedSlot);
    ++g_GC.freed;
    budget.Add(freeUnits);
    return true;
}
}  // namespace

void GCSweep_BeginCollection() {
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) {
        g_GC.keptLowest[g] = INT32_MAX;
        g_GC.keptHighest[g] = -1;
    }
    g_GC.madeKept = 0;
}

void GCSweep_NoteNewObject(int32_t generation, int32_t slot) {
    if (g_GC.phase == GC_PHASE_MARK && slot >= g_GC.low) return;
    ++g_GC.madeKept;
    Keep(generation, slot);
}

bool GCSweep_KeptDense(int32_t index) {
    int32_t lowest = INT32_MAX, highest = -1;
    for (int32_t g = 0; g <= index && g < GC_GENERATION_COUNT; ++g) {
        if (g_GC.keptLowest[g] < lowest) lowest = g_GC.keptLowest[g];
        if (g_GC.keptHighest[g] > highest) highest = g_GC.keptHighest[g];
    }
    if (highest < 0) return true;
    return int64_t(highest) - lowest + 1 <= 2 * (int64_t(g_GC.survivors) + g_GC.madeKept);
}

void GCSweep_SetKeptRanges(int32_t index) {
    for (int32_t g = 0; g <= index && g < GC_GENERATION_COUNT; ++g) {
        GC_Generation(g)->lowestSlot = g_GC.keptLowest[g];
        GC_Generation(g)->highestSlot = g_GC.keptHighest[g];
    }
}

bool GCSweep_DisposeSlice(int32_t index, GCBudget& budget) {
    if (g_GC.disposeSlotId < 0) g_GC.disposeSlotId = g_ValueRoutines.findSlotId("@@Dispose@@");
    if (g_GC.disposeSlotId < 0) return true;
    // Handlers run script code, which may grow the table: re-read it each time.
    for (; g_GC.cursor < RangeEnd(); ++g_GC.cursor) {
        if (budget.Spend(1)) return false;
        const int32_t s = g_GC.cursor;
        ZZObjectBase* object = GCTable_Get(s);
        if (!object || GCMarkBits_Test(s) || object->generation > index || (object->flags & OBJFLAG_DISPOSED)) continue;
        RValue* handler = object->FindDisposeHandler();
        if (!handler) continue;
        RValue result;
        RValue_InitUndefined(&result);
        g_ValueRoutines.callMethod(object, &result, handler, 0, nullptr);
        RValue_Free(&result);
        object->flags |= OBJFLAG_DISPOSED;
        g_GC.disposeRan = true;
        budget.Add(DISPOSE_UNITS);
    }
    return true;
}

void GCSweep_BeginSweep() {
    g_GC.phase = GC_PHASE_SWEEP;
    g_GC.cursor = g_GC.low;
    g_GC.reuseFrom = g_GC.low;
    g_GC.reuseEnd = g_GC.low;
    g_GC.survivors = 0;
    g_GC.freed = 0;
    // A thread still busy with its last batch is given this sweep's dead
    // objects once it has caught up (see EndMarking).
    g_GC.sweepThreaded = GCThread_InUse();
}

bool GCSweep_SweepSlice(int32_t index, GCBudget& budget) {
    const int32_t end = RangeEnd();
    int32_t s = g_GC.cursor;
    GCFreedRun run;
    const int32_t freeUnits = g_GC.sweepThreaded ? GC_LIST_UNITS : GC_FREE_HERE_UNITS;
    // The table a chunk at a time, and each chunk a group of slots at a
    // time: the slots of a chunk are read straight from its entries and side
    // bytes, and the objects a little ahead are looked for in the same chunk.
    // The budget is counted, and the step stopped, at a group's start.
    const int32_t freedBefore = g_GC.freed;
    bool finishing = false;
    for (bool stopped = false; s < end && !stopped;) {
        ZZObjectBase** entries = g_GCTable.chunks[s >> GC_TABLE_CHUNK_BITS];
        const uint8_t* sides = entries ? GCTable_SideBytes(entries) : nullptr;
        const int32_t chunkEnd = std::min(end, (s | (GC_TABLE_CHUNK_ENTRIES - 1)) + 1);
        while (s < chunkEnd) {
            const int32_t groupEnd = std::min(chunkEnd, (s | (SWEEP_GROUP_SLOTS - 1)) + 1);
            if (budget.Spend(groupEnd - s) && !finishing) {
                finishing = end - s <= (g_GC.freed - freedBefore) / REMAINDER_PER_FREED;
                if (!finishing) {
                    stopped = true;
                    break;
                }
            }
            if (!entries) {
                s = groupEnd;
                continue;
            }
            if (groupEnd - s == SWEEP_GROUP_SLOTS && ListGroupUnread(entries, sides, s, index, run)) {
                s = groupEnd;
                g_GC.freed += SWEEP_GROUP_SLOTS;
                budget.Add(SWEEP_GROUP_SLOTS * freeUnits);
                continue;
            }
            for (; s < groupEnd; ++s) {
                if (SweepSlot(entries, sides, s, chunkEnd, index, run, budget, freeUnits)) continue;
                stopped = true;
                break;
            }
            if (stopped) break;
        }
    }
    GCTable_EndFreedRun(run);
    g_GC.cursor = s;
    // New objects take the slots a young collection has swept already,
    // close above the survivors below them: placed above the range, they
    // would stretch the young generation over the slots freed here, and a
    // game making thousands of objects a frame would have the compaction
    // move every one of them down (dead as most are by then), or every
    // later collection reserve and sweep the gap. A wider collection
    // promotes its survivors: young objects in their holes would spread
    // the young generation over its whole range.
    if (index <= 1) g_GC.reserveLow = g_GC.reuseEnd = s;
    const bool done = s >= end;
    if (g_GC.sweepThreaded) return done;
    // Without the collector thread each slice's dead objects are freed here,
    // their contents first and then the values they held.
    GCHandOver_FreeHere(done);
    return done;
}

int32_t GCSweep_FreeUnits() { return 1 + (GCThread_InUse() ? GC_LIST_UNITS : GC_FREE_HERE_UNITS); }

void GCSweep_RecordStatistics(int32_t index, int32_t step, int32_t freed) {
    GCGeneration* record = GC_Generation(index);
    const int32_t marked = g_GC.marked;
    if (record->lastStep == -1) {
        record->markedSample = marked;
        record->firstFreed = freed;
    } else if (record->lastStep + 1 < step) {
        for (int32_t g = index + 1; g < GC_GENERATION_COUNT; ++g) {
            if (GC_Generation(g)->lastStep <= record->lastStep) continue;
            record->markedSample = marked;
            record->ratio = marked == 0 ? 4096.0f : static_cast<float>(freed) / static_cast<float>(marked);
        }
    }
    record->lastStep = step;
    record->markedCount = marked;
    record->freedCount = freed;
}
