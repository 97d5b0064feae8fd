#pragma once
// The last phase of a collection: the survivors of generations 0..index slide
// to the low end of their slot range, those below index - 1 rising one
// generation, over as many steps as the budget needs. It goes on from the
// collection's cursor and returns false when the step's budget ran out.
#include <cstdint>

#include "Files/Code/GCHooks.h"

struct GCBudget;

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
// Records a new object's slot when a compaction in progress has already
// passed it, so that its generation's range still holds it afterwards.
void GCCompaction_NoteNewObject(int32_t generation, int32_t slot);
