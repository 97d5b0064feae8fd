#include "Files/Code/GCSweep.h"

#include <climits>
#include <utility>

#include "Files/Code/GCRememberedSet.h"

#include "Files/Base/Console.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Instance/ZZObjectBase.h"

namespace {
// Work units of the budget: visiting a slot is one; freeing an object or
// moving one during compaction costs about as much as visiting this many.
constexpr int32_t FREE_UNITS = 16;
constexpr int32_t MOVE_UNITS = 16;
constexpr int32_t JOIN_UNITS = 8;
constexpr uint32_t JOIN_PREFETCH_AHEAD = 8;
// Clearing a new remembered set: one page of entries per slice, and the
// clock is read after each. The memory is fresh: the first touch of each page
// is what costs, and it can cost tens of microseconds.
constexpr uint32_t CLEAR_ENTRIES = 4096 / sizeof(GCRememberedSet::Entry);
constexpr int32_t CLEAR_UNITS = GCBudget::CLOCK_CHECK_UNITS;

// The new set a join fills: over a table the collector thread cleared, or
// else over one the join clears itself. Without memory for either, the
// members join the target set as it is, which grows as it must.
void UseJoinTable(GCRememberedSet::Entry* cleared) {
    auto* into = cleared ? new GCRememberedSet(g_GC.joinCapacity, cleared)
                         : new GCRememberedSet(g_GC.joinCapacity, GCRememberedSet::Uncleared{});
    if (into->Capacity() == 0) {
        delete into;
        return;
    }
    g_GC.joinInto = into;
    g_GC.joinClearCursor = cleared ? g_GC.joinCapacity : 0;
}

// Objects made while the collection ran stay young, so that the short-lived
// ones among them die in a young collection instead of piling up in an older
// generation (a long collection makes hundreds of thousands). Those in a
// remembered set move up with the set, though: an object that may be
// promoted (the write barrier counts every object of a promoted generation
// as one) puts whatever is stored into it in a set, so that all it refers to
// is promoted with it.
bool Promotable(const ZZObjectBase* object) {
    return object->createEpoch != g_GC.epoch || (object->flags & OBJFLAG_REMEMBERED);
}

void RemoveFromRememberedSets(ZZObjectBase* object, int32_t index) {
    for (int32_t g = 0; g <= index; ++g) GC_Generation(g)->remembered->Remove(object);
}

int32_t RangeEnd() { return g_GC.high < g_GCTable.capacity ? g_GC.high : g_GCTable.capacity; }

// The walks below read objects in slot order, which is seldom their order in
// memory: the reads of the objects a little ahead are started early so that
// they overlap.
constexpr int32_t PREFETCH_AHEAD = 16;

// A dead object is read whole when it is freed (its weak references are
// cleared through its virtual table).
[[gnu::always_inline]] inline void PrefetchObject(const ZZObjectBase* object) {
    __builtin_prefetch(reinterpret_cast<const char*>(object) + 64, 1);
    __builtin_prefetch(object, 1);
}

// Compaction reads and writes only the collector's fields of an object (its
// member map pointer through its slot number), which share one cache line in
// an aligned object: fetching the rest would double the reads that the walk
// waits on. The first and the last field are fetched, so that an object
// placed across two lines is covered too.
[[gnu::always_inline]] inline void PrefetchCollectorFields(const ZZObjectBase* object) {
    __builtin_prefetch(&object->members, 1);
    __builtin_prefetch(&object->gcSlot, 1);
}
// Objects made while the collection runs take slots above its range, those
// made during the compaction above the slot it is to end at. Left there, they
// would stretch the young generation's range over the gap the compaction
// opens below them: every later collection would reserve that gap, its own
// new objects would go higher still, and the table would grow without end
// while the live objects stay level. So the compaction goes on over them,
// packing them next to the survivors, until none is left above it. Each
// round covers what was made during the one before, normally far less than
// that one: a round at least twice smaller than the one before is required,
// so that a compaction that cannot keep up with allocation stops chasing it
// (what it leaves above stays in the young range for the next collection).
constexpr int32_t MAX_COMPACTION_ROUNDS = 16;

bool ExtendCompaction(int32_t index) {
    if (g_GC.compactRounds >= MAX_COMPACTION_ROUNDS) return false;
    int32_t top = -1;
    for (int32_t g = 0; g <= index; ++g)
        if (GC_Generation(g)->highestSlot > top) top = GC_Generation(g)->highestSlot;
    if (top >= g_GCTable.capacity) top = g_GCTable.capacity - 1;
    const int32_t span = top - g_GC.compactLast;
    if (span <= 0 || span > g_GC.compactRoundSpan / 2) return false;
    ++g_GC.compactRounds;
    g_GC.compactRoundSpan = span;
    g_GC.compactLast = top;
    g_GC.reserveHigh = top + 1;
    return true;
}

void ExtendCompactedRange(int32_t g, int32_t slot) {
    if (slot < g_GC.compactLowest[g]) g_GC.compactLowest[g] = slot;
    if (slot > g_GC.compactHighest[g]) g_GC.compactHighest[g] = slot;
}

// The ranges of generations 0..index as the compaction left them: those
// recorded during it held the slots its new objects first took, which it has
// since moved down. Objects above its last slot (made during its last round
// when it stopped at the cap) stay covered.
void SetCompactedRanges(int32_t index) {
    for (int32_t g = 0; g <= index; ++g) {
        GCGeneration* generation = GC_Generation(g);
        if (generation->highestSlot > g_GC.compactLast) {
            ExtendCompactedRange(g, g_GC.compactLast + 1);
            ExtendCompactedRange(g, generation->highestSlot);
        }
        generation->lowestSlot = g_GC.compactLowest[g];
        generation->highestSlot = g_GC.compactHighest[g];
    }
}
}  // namespace

void GCSweep_NoteNewObject(int32_t generation, int32_t slot) {
    if (g_GC.state != GC_STATE_IN_PROGRESS || g_GC.phase != GC_PHASE_COMPACT) return;
    if (generation < 0 || generation > g_GC.index || slot >= g_GC.reserveLow) return;
    ExtendCompactedRange(generation, slot);
}

bool GCSweep_DisposeSlice(int32_t index, GCBudget& budget) {
    if (g_GC.disposeSlotId < 0) g_GC.disposeSlotId = Variable_FindSlotId("@@Dispose@@");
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
        Method_Call(object, &result, handler, 0, nullptr);
        RValue_Free(&result);
        object->flags |= OBJFLAG_DISPOSED;
        g_GC.disposeRan = true;
        budget.Add(FREE_UNITS);
    }
    return true;
}

void GCSweep_BeginSweep() {
    g_GC.phase = GC_PHASE_SWEEP;
    g_GC.cursor = g_GC.low;
    g_GC.survivors = 0;
    g_GC.freed = 0;
    g_GC.sweepThreaded = GCThread_InUse();
}

bool GCSweep_SweepSlice(int32_t index, GCBudget& budget) {
    const int32_t end = RangeEnd();
    int32_t s = g_GC.cursor;
    for (; s < end; ++s) {
        if (budget.Spend(1)) break;
        if (s + PREFETCH_AHEAD < end && !GCMarkBits_Test(s + PREFETCH_AHEAD))
            if (const ZZObjectBase* ahead = GCTable_Get(s + PREFETCH_AHEAD)) PrefetchObject(ahead);
        ZZObjectBase* object = GCTable_Get(s);
        if (!object) continue;
        if (GCMarkBits_Test(s)) {
            ++g_GC.survivors;
            continue;
        }
        if (object->generation > index) continue;
        if (object->gcSlot != s) {
            g_RunnerConsole->Output("Entry in wrong slot - entry = %d, actual = %d\n", object->gcSlot, s);
            object->gcSlot = s;
        }
        if (object->flags & OBJFLAG_REMEMBERED) RemoveFromRememberedSets(object, index);
        object->ClearWeakRefs();
        GC_FreeObjectSlot(s);
        object->gcSlot = -1;
        GCHandOver_Append(object);
        ++g_GC.freed;
        budget.Add(FREE_UNITS);
    }
    g_GC.cursor = s;
    // The swept slots stay reserved until the collection ends: new objects
    // placed in the holes among the survivors would spread the young
    // generation over the whole range, and every young collection after
    // would sweep and compact all of it.
    const bool done = s >= end;
    if (g_GC.sweepThreaded) return done;
    // Without the collector thread each slice's dead objects are freed here,
    // their contents first and then the values they held. The array records
    // go last, once the whole sweep is done: a dead object of a later slice
    // may still hold an array whose holder died in an earlier one.
    GCHandOver_FreeHere();
    if (done) GCHandOver_DeleteHolders();
    return done;
}

void GCSweep_PromoteRememberedSets(int32_t index) {
    if (index < 2) return;
    // Each of the sets 0 .. index - 2 moves one generation up, the highest
    // joining the set of index - 1. Only that join copies entries, and it
    // copies the smaller set into the larger, over as many steps as it
    // takes; the others move whole.
    GCGeneration* top = GC_Generation(index - 1);
    GCGeneration* below = GC_Generation(index - 2);
    if (below->remembered->Count() > top->remembered->Count()) std::swap(top->remembered, below->remembered);
    GCRememberedSet* from = below->remembered;
    GCRememberedSet* emptied = from;
    if (from->Count() > 0) {
        emptied = new GCRememberedSet(16);
        // When the larger set would have to grow to take the smaller one, it
        // would rebuild itself at once, in one step: instead both join a new
        // set that is large enough, one slice at a time.
        const uint32_t total = top->remembered->Count() + from->Count();
        if (!top->remembered->Holds(total)) {
            g_GC.joinCapacity = GCRememberedSet::CapacityFor(total);
            g_GC.joinAwaitingTable =
                GCThread_RequestClearedBlock(sizeof(GCRememberedSet::Entry) * uint64_t(g_GC.joinCapacity));
            if (!g_GC.joinAwaitingTable) UseJoinTable(nullptr);
        }
        g_GC.joining = from;
        g_GC.joinTarget = index - 1;
        g_GC.joinCursor = 0;
        g_GC.phase = GC_PHASE_JOIN;
    }
    for (int32_t g = index - 2; g > 0; --g) GC_Generation(g)->remembered = GC_Generation(g - 1)->remembered;
    GC_Generation(0)->remembered = emptied;
}

bool GCSweep_JoinSlice(GCBudget& budget) {
    if (g_GC.joinAwaitingTable) {
        void* table = nullptr;
        if (!GCThread_TakeClearedBlock(&table, !budget.limited)) return false;
        g_GC.joinAwaitingTable = false;
        UseJoinTable(static_cast<GCRememberedSet::Entry*>(table));
    }
    if (GCRememberedSet* into = g_GC.joinInto) {
        while (!into->ClearSlice(g_GC.joinClearCursor, CLEAR_ENTRIES))
            if (budget.Spend(CLEAR_UNITS)) return false;
        GCRememberedSet*& target = GC_Generation(g_GC.joinTarget)->remembered;
        g_GC.joiningNext = target;
        target = into;
        g_GC.joinInto = nullptr;
    }
    while (GCRememberedSet* from = g_GC.joining) {
        GCRememberedSet* to = GC_Generation(g_GC.joinTarget)->remembered;
        const uint32_t end = from->IterationEnd();
        for (; g_GC.joinCursor < end; ++g_GC.joinCursor) {
            if (budget.Spend(1)) return false;
            // Each insertion starts at a random entry of the target: those
            // of the members a little ahead are read early, to overlap.
            if (g_GC.joinCursor + JOIN_PREFETCH_AHEAD < end)
                if (const ZZObjectBase* ahead = from->MemberAt(g_GC.joinCursor + JOIN_PREFETCH_AHEAD))
                    to->Prefetch(ahead);
            ZZObjectBase* member = from->MemberAt(g_GC.joinCursor);
            if (!member) continue;
            // Members of a remembered set carry the remembered flag already.
            // A target that resizes (scripts filled it meanwhile) does a share
            // of that with each insertion, which may touch a fresh page.
            const bool resizing = to->Resizing();
            to->Insert(member);
            budget.Add(resizing ? CLEAR_UNITS : JOIN_UNITS);
        }
        delete from;
        g_GC.joining = g_GC.joiningNext;
        g_GC.joiningNext = nullptr;
        g_GC.joinCursor = 0;
    }
    return true;
}

void GCSweep_FinishJoin() {
    GCBudget unlimited{false, 0};
    GCSweep_JoinSlice(unlimited);
}

void GCSweep_BeginCompaction(int32_t index) {
    int32_t first = INT_MAX, last = -1;
    for (int32_t g = 0; g <= index; ++g) {
        GCGeneration* generation = GC_Generation(g);
        if (generation->lowestSlot < first) first = generation->lowestSlot;
        if (generation->highestSlot > last) last = generation->highestSlot;
        generation->lowestSlot = INT_MAX;
        generation->highestSlot = -1;
    }
    if (last >= g_GCTable.capacity) last = g_GCTable.capacity - 1;
    if (last < 0) first = 0;
    g_GC.phase = GC_PHASE_COMPACT;
    g_GC.cursor = first;
    g_GC.compactLast = last;
    g_GC.compactRangeLast = last;
    g_GC.compactNext = first;
    g_GC.compactLastUsed = -1;
    g_GC.compactRounds = 0;
    g_GC.compactRoundSpan = last - first + 1;
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) {
        g_GC.compactLowest[g] = INT_MAX;
        g_GC.compactHighest[g] = -1;
    }
    // Objects not yet moved are in no generation's range: no new object may
    // take a slot they could move to or come from.
    g_GC.reserveLow = first;
    g_GC.reserveHigh = last + 1;
}

bool GCSweep_CompactSlice(int32_t index, GCBudget& budget) {
    GCObjectTable& t = g_GCTable;
    int32_t s = g_GC.cursor;
    int32_t next = g_GC.compactNext;
    // The slot ranges the slice extends, given to the generations once it
    // ends rather than object by object (slots only rise as it goes).
    int32_t lowest[GC_GENERATION_COUNT];
    int32_t highest[GC_GENERATION_COUNT];
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) {
        lowest[g] = INT_MAX;
        highest[g] = -1;
    }
    bool stopped = false;
    for (;; ++s) {
        if (s > g_GC.compactLast && !ExtendCompaction(index)) break;
        if (budget.Spend(1)) {
            stopped = true;
            break;
        }
        if (s + PREFETCH_AHEAD <= g_GC.compactLast)
            if (const ZZObjectBase* ahead = GCTable_Get(s + PREFETCH_AHEAD)) PrefetchCollectorFields(ahead);
        ZZObjectBase* object = GCTable_Get(s);
        if (!object) continue;
        // Objects made during the compaction keep their generation, wherever it finds them.
        if (s <= g_GC.compactRangeLast && object->generation < index - 1 && Promotable(object))
            ++object->generation;
        int32_t slot = s;
        // (An object whose new slot's chunk cannot be made stays where it is.)
        if (next < s && GCTable_Set(next, object)) {
            GCTable_Set(s, nullptr);
            object->gcSlot = next;
            slot = next;
        }
        const int32_t g = object->generation;
        if (g >= 0 && g < GC_GENERATION_COUNT) {
            if (lowest[g] == INT_MAX) lowest[g] = slot;
            highest[g] = slot;
        }
        next = slot + 1;
        g_GC.compactLastUsed = slot;
        budget.Add(MOVE_UNITS);
    }
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) {
        if (highest[g] < 0) continue;
        GC_Generation(g)->ExtendSlotRange(lowest[g]);
        GC_Generation(g)->ExtendSlotRange(highest[g]);
        if (g > index) continue;
        ExtendCompactedRange(g, lowest[g]);
        ExtendCompactedRange(g, highest[g]);
    }
    g_GC.cursor = s;
    g_GC.compactNext = next;
    g_GC.reserveLow = next;
    if (stopped) return false;
    SetCompactedRanges(index);
    int32_t lastUsed = g_GC.compactLastUsed;
    t.rangeCount = 0;
    if (lastUsed < 0) lastUsed = 0;
    if (t.capacity > lastUsed) GCTable_PushRange(lastUsed, t.capacity - 1);
    g_GC.reserveLow = g_GC.reserveHigh = 0;
    return true;
}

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
    record->timeMicros += GC_Clock() - g_GC.stepStart;
}
