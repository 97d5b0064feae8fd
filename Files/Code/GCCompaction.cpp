#include "Files/Code/GCCompaction.h"

#include <climits>

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/GCSweep.h"
#include "Files/Instance/ZZObjectBase.h"

namespace {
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

// The walk reads objects in slot order, which is seldom their order in
// memory: the reads of the objects a little ahead are started early so that
// they overlap.
constexpr int32_t PREFETCH_AHEAD = 16;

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

int32_t GCCompaction_TakeFront() {
    if (g_GC.state != GC_STATE_IN_PROGRESS || g_GC.phase != GC_PHASE_COMPACT) return -1;
    if (g_GC.compactNext >= g_GC.cursor || GCTable_Get(g_GC.compactNext)) return -1;
    const int32_t slot = g_GC.compactNext++;
    g_GC.reserveLow = g_GC.compactNext;
    if (slot > g_GC.compactLastUsed) g_GC.compactLastUsed = slot;
    return slot;
}

void GCCompaction_NoteNewObject(int32_t generation, int32_t slot) {
    if (g_GC.state != GC_STATE_IN_PROGRESS || g_GC.phase != GC_PHASE_COMPACT) return;
    if (generation < 0 || generation > g_GC.index || slot >= g_GC.reserveLow) return;
    ExtendCompactedRange(generation, slot);
}

void GCCompaction_Begin(int32_t index) {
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
    // The compaction decides where objects go: the sweep's swept slots are
    // no longer handed out first.
    g_GC.reuseEnd = g_GC.reuseFrom;
}

bool GCCompaction_Slice(int32_t index, GCBudget& budget) {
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
        uint8_t* side = GCTable_Side(s);
        // Objects made during the compaction keep their generation, wherever it finds them.
        if (s <= g_GC.compactRangeLast && object->generation < index - 1 && Promotable(object)) {
            ++object->generation;
            *side = static_cast<uint8_t>((*side & ~GC_SIDE_GENERATION) | (object->generation & GC_SIDE_GENERATION));
        }
        int32_t slot = s;
        // (An object whose new slot's chunk cannot be made stays where it is.)
        if (next < s && GCTable_Set(next, object)) {
            GCTable_Set(s, nullptr);
            *GCTable_Side(next) = *side;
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
        budget.Add(GC_MOVE_UNITS);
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
