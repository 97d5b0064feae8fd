#pragma once
// State shared by the collector's units (main thread unless noted).
#include <atomic>
#include <cstdint>

#include "Files/Code/DeferredFreeList.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCCompaction.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCRememberedJoin.h"
#include "Files/Code/GCSweep.h"

class ZZObjectBase;

struct GCFreeRange {
    int32_t first;
    int32_t last;
};

// The object table: one entry per collector slot, and the ranges of free
// slots. The entries are kept in chunks, made when a slot of theirs first
// takes an object, so that growing the table never copies it (a table of
// millions of objects would take milliseconds to copy in one allocation).
constexpr int32_t GC_TABLE_CHUNK_BITS = 12;
constexpr int32_t GC_TABLE_CHUNK_ENTRIES = 1 << GC_TABLE_CHUNK_BITS;

// Beside each chunk's entries, one byte per slot says what the sweep needs
// to know of the object in it, so that it frees most dead objects without
// reading them: a sweep of tens of thousands of dead objects a step waited
// on two or three cache misses for each. The byte is written wherever what
// it records changes (the object made, promoted or moved, remembered, given
// a weak reference); it is meaningful only while the slot holds an object.
constexpr uint8_t GC_SIDE_GENERATION = 0x07;  // the object's generation
constexpr uint8_t GC_SIDE_REMEMBERED = 0x08;  // it has been in a remembered set
// Freeing it takes work on the main thread that reads it: it has had weak
// references, or its kind lets go of others when freed (instances leave the
// frame's lists, weak references their target's list).
constexpr uint8_t GC_SIDE_HEADER = 0x10;
// An instance: leaving the frame's lists reads the cache line after its header.
constexpr uint8_t GC_SIDE_INSTANCE = 0x20;
// An instance in no list and with no weak reference (the room has removed
// it): freeing it lets go of nothing, so it is freed unread like a plain
// object. Every path that links it again clears this.
constexpr uint8_t GC_SIDE_UNLINKED = 0x40;
constexpr uint8_t GC_SIDE_READ_ON_SWEEP = GC_SIDE_REMEMBERED | GC_SIDE_HEADER;
// Whether the sweep reads a dead object before it frees it.
inline bool GCSide_ReadOnSweep(uint8_t side) {
    return (side & GC_SIDE_READ_ON_SWEEP) && (side & (GC_SIDE_REMEMBERED | GC_SIDE_UNLINKED)) != GC_SIDE_UNLINKED;
}
// GCSide_ReadOnSweep and the generation test for eight side bytes at once
// (one per byte of `sides`): nonzero when any of them names an object that
// a sweep of generations 0 to `index` (0 to 4) reads before freeing, or
// leaves alone as of an older generation. The sweep frees a group of dead
// objects whose side bytes all pass as plain objects, with no test per slot.
static_assert(GC_SIDE_GENERATION == 0x07 && GC_SIDE_REMEMBERED == 0x08 && GC_SIDE_UNLINKED == GC_SIDE_HEADER << 2,
              "GCSide_NotFreedUnread8 reads the bits where they are");
inline uint64_t GCSide_NotFreedUnread8(uint64_t sides, int32_t index) {
    constexpr uint64_t EACH = 0x0101010101010101ull;
    // A generation above the index carries into its byte's bit 3 (7 + 7 < 16:
    // no carry leaves the byte).
    const uint64_t older = ((sides & EACH * GC_SIDE_GENERATION) + EACH * static_cast<uint64_t>(7 - index)) &
                           EACH * GC_SIDE_REMEMBERED;
    const uint64_t remembered = sides & EACH * GC_SIDE_REMEMBERED;
    // The header flag of a byte whose own unlinked flag (moved onto it) is clear.
    const uint64_t linked = sides & ~(sides >> 2) & EACH * GC_SIDE_HEADER;
    return older | remembered | linked;
}
inline uint8_t* GCTable_SideBytes(ZZObjectBase** chunk) {
    return reinterpret_cast<uint8_t*>(chunk + GC_TABLE_CHUNK_ENTRIES);
}

struct GCObjectTable {
    ZZObjectBase*** chunks = nullptr;  // null: no slot of the chunk has held an object yet
    int32_t chunkCount = 0;
    int32_t capacity = 0;
    int32_t live = 0;
    int64_t made = 0;  // slots ever handed out
    int32_t searchStart = 0;
    GCFreeRange* ranges = nullptr;
    int32_t rangeCount = 0;
    int32_t rangeCapacity = 0;
};
extern GCObjectTable g_GCTable;
// The object in a slot below the capacity, or null.
inline ZZObjectBase* GCTable_Get(int32_t slot) {
    ZZObjectBase** chunk = g_GCTable.chunks[slot >> GC_TABLE_CHUNK_BITS];
    return chunk ? chunk[slot & (GC_TABLE_CHUNK_ENTRIES - 1)] : nullptr;
}
// The side byte of a slot below the capacity, or null while its chunk has not been made.
inline uint8_t* GCTable_Side(int32_t slot) {
    ZZObjectBase** chunk = g_GCTable.chunks[slot >> GC_TABLE_CHUNK_BITS];
    return chunk ? GCTable_SideBytes(chunk) + (slot & (GC_TABLE_CHUNK_ENTRIES - 1)) : nullptr;
}
// Sets bits of the side byte of the object's slot (nothing for an object
// without one).
void GCTable_MarkSide(const ZZObjectBase* object, uint8_t bits);
// Stores into a slot below the capacity; false when its chunk cannot be made.
bool GCTable_SetInNewChunk(int32_t slot, ZZObjectBase* object);
inline bool GCTable_Set(int32_t slot, ZZObjectBase* object) {
    ZZObjectBase** chunk = g_GCTable.chunks[slot >> GC_TABLE_CHUNK_BITS];
    if (!chunk) return GCTable_SetInNewChunk(slot, object);
    chunk[slot & (GC_TABLE_CHUNK_ENTRIES - 1)] = object;
    return true;
}
// Makes the initial table (128 entries, one free range) when there is none.
bool GCTable_Ensure();
// Between collections: gives back the top of a table that a backlog grew to
// several times what its objects and a step's new ones (`madePerStep`) now
// take, a few chunks at a time.
void GCTable_GiveBackTop(int64_t madePerStep);
// Pushes {first, last} on the free-range stack.
void GCTable_PushRange(int32_t first, int32_t last);

// Slots a sweep frees one after another, given back to the table as one
// free range when the run ends: giving each slot back on its own cost a good
// part of a dead object's share of the sweep. The table ends up as
// GC_FreeObjectSlot would leave it slot by slot.
struct GCFreedRun {
    int32_t first = -1;
    int32_t last = -2;
};
// Gives the run's slots back (nothing for an empty run) and empties it.
void GCTable_EndFreedRun(GCFreedRun& run);
// Frees a slot that holds an object, in the chunk `entries` holding it.
inline void GCTable_FreeInRun(GCFreedRun& run, ZZObjectBase** entries, int32_t slot) {
    entries[slot & (GC_TABLE_CHUNK_ENTRIES - 1)] = nullptr;
    if (slot != run.last + 1) {
        GCTable_EndFreedRun(run);
        run.first = slot;
    }
    run.last = slot;
}

constexpr int32_t GC_STATE_IDLE = 0;
constexpr int32_t GC_STATE_IN_PROGRESS = 1;
constexpr int32_t GC_STATE_DISPOSED = 2;
constexpr int32_t GC_ALL_GENERATIONS = 5;

// The phases of a collection in progress, each spread over as many steps as
// its work needs under the step's budget.
enum GCPhase : int32_t {
    GC_PHASE_MARK,     // tracing; ends once nothing is left grey and the thread is idle
    GC_PHASE_DISPOSE,  // running the dispose handlers of unmarked objects
    GC_PHASE_SWEEP,    // freeing the unmarked objects, slot by slot
    GC_PHASE_JOIN,     // moving a promoted remembered set into the next one
    GC_PHASE_COMPACT,  // sliding the survivors down and promoting them
    // The work is done: the step that got here records the statistics and
    // ends the collection, so no later step finds it.
    GC_PHASE_FINISHED,
};

// The collection's state: what every phase reads, and the state each later
// phase keeps between its steps (the bases, so that their fields read as the
// collection's own).
struct GCState : GCSweepState, GCJoinState, GCCompactionState {
    int32_t state = GC_STATE_IDLE;
    int32_t phase = GC_PHASE_MARK;
    int32_t index = 0;
    int32_t low = 0;  // slot range [low, high) of the collection
    int32_t high = 0;
    // Slots not handed to new objects: the part of the range a later step
    // of this collection still has to visit.
    int32_t reserveLow = 0;
    int32_t reserveHigh = 0;
    int32_t cursor = 0;  // next slot the dispose, sweep or compaction phase visits
    // The remembered set whose members marking still has to queue.
    class GCRememberedSet* walking = nullptr;
    int32_t followed = GC_ALL_GENERATIONS;
    bool forceByte = false;
    int32_t marked = 0;
    float workEstimate = 0.0f;
    int32_t previousLive = -1;
    int32_t lastCompleted = -1;
    int32_t target = 0;
    int32_t stepCounter = 0;
    bool collectedThisStep = false;
    bool forced = false;
    bool enabled = true;
    bool multithreaded = true;
    bool requestedMultithreaded = true;
    bool collecting = false;  // GC_Collect is running
    int32_t disposeSlotId = -1;
    uint32_t epoch = 1;
    int64_t budget = 100;  // microseconds per step
    int64_t deadline = 0;
    int64_t ceiling = 0;  // a budgeted step stops here even short of its least work
    // However much work a budgeted step still owes, it stops this many
    // microseconds after it began (or at its budget, if later), so that no
    // frame spends more than about a millisecond in the collector, unless it
    // has not yet done the share that keeps pace with allocation: a collector
    // that falls behind a game making thousands of objects a frame would let
    // memory grow without end.
    int64_t ceilingAfter = 700;
    int64_t stepStart = 0;
    int64_t tracedThisStep = 0;  // objects traced (or walked over) in this step
    float rangePace = 0.0f;     // objects per step that finish the collection's range in time
    float stepMinimum = 0.0f;   // least objects a budgeted step traces: the larger pace
    float freeingPace = 0.0f;  // the step minimum when this collection's marking ended (0 until then)
    // Least objects a budgeted step traces even past its ceiling: the work
    // estimate's, held to a share of what was made since the step before.
    int64_t markFloor = 0;
    int64_t madeAtLastStep = 0;  // the table's count of slots handed out when the last step began
    // The most objects made between two steps lately, falling by a
    // sixteenth a step: the steps' worth the dead objects waiting for the
    // collector thread are measured in, which a step making few after a
    // burst does not shrink at once.
    int64_t recentMade = 0;
    int64_t stepOwed = 0;      // work units this step owes for the objects made since the last step
    int64_t stepMadeOwed = 0;  // those objects: the count the owed units were reckoned from
    // The last budgeted step ended a collection: the next one begins where
    // it left off, and owes for what was made in between.
    bool endedLastStep = false;
    GCStepProfile profile = {};  // the last step's
    int32_t currentGeneration = 0;
};
extern GCState g_GC;

// What GC_CollectionInProgress answers, in line for the paths every object
// made or destroyed takes: a collection is marking, or disposing of what it
// found dead.
inline bool GCState_Collecting() { return g_GC.state == GC_STATE_IN_PROGRESS && g_GC.phase <= GC_PHASE_DISPOSE; }

// The work allowance of one step: unlimited, or until the deadline once at
// least `minimum` units are done, and never past the ceiling (the clock is
// read every 32 units).
struct GCBudget {
    bool limited;
    int64_t minimum;
    int64_t floor = 0;  // done even past the ceiling
    int64_t done = 0;
    int64_t checked = 0;
    // Counts units of work done.
    void Add(int32_t units) { done += units; }
    // Counts units of work about to be done; true when the step should stop instead.
    bool Spend(int32_t units) {
        done += units;
        if (!limited || done - checked < CLOCK_CHECK_UNITS) return false;
        return CheckClock();
    }

    // Clock reads of a budgeted phase, in work units: about every 120 objects
    // the sweep frees (16 the compaction moves), a microsecond or so of work.
    // A clock read (about 40 ns on a virtual machine) costs as much as freeing
    // five or six dead objects a group at a time: read every 30, the reads
    // took a sixth of a sweep's time.
    static constexpr int64_t CLOCK_CHECK_UNITS = 2048;

private:
    bool CheckClock();
};

// The grey queue: objects queued for marking and not traced yet, traced in
// the order they were queued.
// Unqueues every entry and empties the queue.
void GCGrey_Reset();
// Queues an object with force at the start of a collection, without reading
// it (nothing can be grey or marked in a new epoch).
void GCGrey_QueueUnlooked(ZZObjectBase* object);
// Traces until the queue is empty; false when a budgeted step ran out of time.
bool GCGrey_Trace(bool budgeted);
// Gives back the queue's spare blocks beyond those kept between collections.
void GCGrey_Trim();

// Mark bits, one per table slot (at least).
struct GCMarkBits {
    uint32_t* words = nullptr;
    int32_t wordCount = 0;
};
extern GCMarkBits g_GCMarkBits;
// Sizes the bit set to the table, new words cleared. False when the set
// cannot grow (nothing can be marked then).
bool GCMarkBits_Prepare();
// Clears the bits of the slots [low, high): a collection reads no others.
void GCMarkBits_ClearRange(int32_t low, int32_t high);
// Takes an object made while marking runs into the collection when its slot
// lies above the range (the reserved range itself is never handed out).
void GCMark_AdmitNewObject(int32_t slot);
inline bool GCMarkBits_Test(int32_t slot) {
    return (g_GCMarkBits.words[slot >> 5] >> (slot & 31)) & 1u;
}

// Hand-over to the collector thread. The main thread lists the dead objects;
// handing them over moves the list into the batch, raises `requested` and
// wakes the thread; the thread frees the batch and raises `completed`. The
// counters are atomics so that each side sees the other's writes. The list
// is kept in blocks of pointers rather than chained through the objects, so
// that the sweep need not touch a dead object at all; the blocks come back
// with the batch and are kept for the next lists, so that handing over
// allocates nothing once a game runs steadily. The list is the main
// thread's own, filled while the thread frees the last batch.
struct GCDeadBlock {
    static constexpr int32_t CAPACITY = 2048;
    GCDeadBlock* next;
    int32_t count;
    // The objects before this index have been freed already: the main
    // thread frees a list that waits too long from its front.
    int32_t start;
    // The slot each object was found in, which its slot number is checked
    // against and cleared from where it is freed; -1 when the sweep has done
    // that already, reading it for its weak references.
    int32_t slots[CAPACITY];
    ZZObjectBase* objects[CAPACITY];
};
struct GCDeadList {
    GCDeadBlock* first = nullptr;
    GCDeadBlock* last = nullptr;
    int32_t blocks = 0;
};
struct GCHandOver {
    GCDeadList list;
    int32_t count = 0;
    GCDeadList batch;  // the batch handed over, until taken back
    int32_t batchSize = 0;
    // Emptied blocks, for the next list: as many as a large batch needs are
    // kept, the rest of a burst given back.
    GCDeadBlock* spare = nullptr;
    int32_t spareCount = 0;
    std::atomic<uint32_t> requested{0};
    std::atomic<uint32_t> completed{0};
    // The last batch the thread has begun to free: one it has not begun
    // (claimed is requested - 1) the main thread may take back instead,
    // taking the number itself (see GCHandOver_RevokeBatch).
    std::atomic<uint32_t> claimed{0};
    std::atomic<int64_t> workTime{0};
    DeferredFreeList deferred;
};
extern GCHandOver g_GCHandOver;
// Adds a block to the list; false when none can be made.
bool GCHandOver_AddBlock();
// Whether the list has room for one more object (adding a block if need be).
inline bool GCHandOver_Room() {
    const GCDeadBlock* block = g_GCHandOver.list.last;
    return (block && block->count < GCDeadBlock::CAPACITY) || GCHandOver_AddBlock();
}
// Appends an object found dead in a slot (-1: its header is done with) to
// the list, which has room for it.
inline void GCHandOver_Append(ZZObjectBase* object, int32_t slot) {
    GCDeadBlock* block = g_GCHandOver.list.last;
    block->objects[block->count] = object;
    block->slots[block->count] = slot;
    ++block->count;
    ++g_GCHandOver.count;
}
// Whether freeing goes to the collector thread (the flag is on and the thread runs).
bool GCThread_InUse();
bool GCThread_Idle();
// Holds the thread back from freeing batches until released, as a machine
// that gives it no processor time would.
void GCThread_Hold(bool held);
// Waits until the thread has completed every batch, then flushes; what
// earlier sweeps listed for it is handed over and waited for too (a sweep in
// progress keeps its list).
void GCThread_WaitAndFlush();
// Hands the list over as one batch and wakes the thread.
void GCHandOver_Submit();
// Main thread: takes back, unfreed, a batch the thread has not begun, to the
// front of the list (its objects are the oldest waiting), as if the thread
// had completed it; true when it did. The thread is then idle.
bool GCHandOver_RevokeBatch();
// Main thread: a list's emptied blocks go to the spare ones (those beyond
// the ones kept to the collector thread, to be freed); the list is empty.
void GCHandOver_SpareBlocks(GCDeadList& list);
// Hands the list over when it holds objects, the thread is idle and its last
// batch has been taken back; true when it did.
bool GCHandOver_SubmitPending();
// Frees the list on the main thread as the collector thread would, and
// releases what they held; the array holders are deleted once the sweep is
// done (a dead object of a later slice may still hold an array whose holder
// died in an earlier one). Only a sweep that does not use the thread frees
// here, and such a sweep never has a batch outstanding: the collector
// thread, once started, runs until the process ends, and the flag that
// turns it off changes only with the thread idle, its batch taken back and
// the list empty, after which no sweep lists for it. The deferred list is
// then the main thread's.
void GCHandOver_FreeHere(bool sweepDone);
// Frees, oldest first and charging it to the budget, what of the waiting
// list a budgeted step finds beyond `most` objects while the collector
// thread is still freeing its batch (list and batch counted together),
// whatever the time: a thread that falls behind (starved of the processor)
// would otherwise leave the dead objects of frame after frame waiting, a
// peak of memory the allocator keeps for the rest of the run. A batch the
// thread has not begun is taken back and freed with the list, unless it was
// handed over since the last step (it is given a frame to begin). Nothing
// while a sweep fills the list. The array holders freed so are deleted
// later, by GCHandOver_DeleteBehindHolders, once nothing waiting can hold
// their arrays; returns how many it freed.
int32_t GCHandOver_FreeBehind(GCBudget& budget, int32_t most);
// Deletes the holders freed by GCHandOver_FreeBehind whose waits are over,
// oldest first: with a budget, until the step's ceiling once `least` are
// deleted; without, all of them. Returns how many it deleted.
int32_t GCHandOver_DeleteBehindHolders(GCBudget* budget, int32_t least);
// Holders freed so and not deleted yet.
int32_t GCHandOver_BehindHoldersWaiting();
// Frees the storage of that queue and list once no holder waits (main
// thread, thread idle).
void GCHandOver_FreeBehindStorage();
// Checks a dead object's slot number against the slot the sweep found it
// in (when it left that to the freeing side) and clears it.
void GCHandOver_CheckFoundSlot(ZZObjectBase* object, int32_t slot);
// Takes back what the thread's completed batch left to the main thread, as
// GC_FlushDeferredLists does, within the budget; false when it ran out first
// (the rest is taken back by later calls; thread idle).
bool GCHandOver_FlushSlice(GCBudget& budget);
// Deletes the array holders the thread has not deleted yet (main thread, thread idle).
void GCHandOver_DeleteHolders();
// Frees every spare block (main thread, thread idle, no sweep in progress).
void GCHandOver_FreeSpare();
// Frees a memory-manager block of at least a pointer's size on the collector
// thread while it runs (soon, not with a batch), else at once.
void GC_RetireBlock(void* memory);
// Asks the collector thread for a zero-filled block, one at a time: the
// first touch of fresh pages costs tens of microseconds each on some
// systems, which a table of megabytes would spread over many steps. False
// when the thread does not run or a request is pending.
bool GCThread_RequestClearedBlock(uint64_t bytes);
// Whether the requested block is made (waiting for it when asked to); the
// block is then the caller's (null when none could be made or none was asked).
bool GCThread_TakeClearedBlock(void** block, bool wait);

// Runs the registered root enumerators into the generation's root list.
void GCRoots_Enumerate(int32_t generation);
// Queues what the data-structure containers in their tables hold (under the
// ds mutex); defined with the containers.
void GC_MarkDataStructures();
// Microseconds on the runner's clock.
int64_t GC_Clock();
// Whether a budgeted step that has done `done` of its least work `minimum`
// should stop now (reads the clock). Past the step's ceiling it stops once it
// has done `floor`, the share that keeps pace with allocation.
bool GC_StepOver(int64_t done, int64_t minimum, int64_t floor);
