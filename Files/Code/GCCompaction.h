#pragma once
// The last phase of a collection: the survivors of generations 0..index slide
// to the low end of their slot range, those below index - 1 rising one
// generation, over as many steps as the budget needs. It goes on from the
// collection's cursor and returns false when the step's budget ran out.
#include <cstdint>

#include "Files/Code/GCHooks.h"
#include "Files/Code/GCSweep.h"

struct GCBudget;

// Work units of moving an object (it is read and written, mostly out of the
// cache, and so are two table entries and side bytes): eight times what
// listing a dead object costs the sweep. Counted as one such listing, a
// compaction of 30,000 young objects took two steps of a millisecond.
constexpr int32_t GC_MOVE_UNITS = 8 * GC_LIST_UNITS;

// What a compaction in progress keeps between its steps (besides the
// collection's cursor and reserved range).
struct GCCompactionState {
    int32_t compactLast = -1;       // last slot the compaction visits
    int32_t compactRangeLast = -1;  // last slot of the range it began with
    int32_t compactNext = 0;        // lowest slot the next survivor may move to
    int32_t compactLastUsed = -1;
    int32_t compactRounds = 0;     // times the compaction went on over objects made during it
    int32_t compactRoundSpan = 0;  // slots the last of them (or the range itself) spanned
    // Where the compaction put the objects of generations 0..index, and the
    // slots of objects made during it that it will not visit (below the
    // slot it moves to next): the generations' ranges once it ends.
    int32_t compactLowest[GC_GENERATION_COUNT] = {};
    int32_t compactHighest[GC_GENERATION_COUNT] = {};
};

void GCCompaction_Begin(int32_t index);
bool GCCompaction_Slice(int32_t index, GCBudget& budget);
// A slot for a new object while a compaction is in progress: the one the
// next survivor would move to, when the compaction has left a gap there
// (the slots between it and the compaction's cursor are empty), or -1. A new
// object placed above the range instead stretched the young range over the
// gap, and under churn the compaction chased the objects made during it up
// the table, moving each of them.
int32_t GCCompaction_TakeFront();
// Records a new object's slot when a compaction in progress has already
// passed it, so that its generation's range still holds it afterwards.
void GCCompaction_NoteNewObject(int32_t generation, int32_t slot);
