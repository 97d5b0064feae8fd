#pragma once
// The phase of a collection of generation 2 or wider that follows the sweep:
// the remembered sets of the promoted generations move one generation up,
// and the members of the highest of them join the set above it in slices.
#include <cstdint>

struct GCBudget;
class GCRememberedSet;

// What a join in progress keeps between its steps.
struct GCJoinState {
    // A promoted remembered set whose members still have to join the set of
    // the generation above, and the next entry to move.
    GCRememberedSet* joining = nullptr;
    // When the join goes into a new set large enough for both: its capacity,
    // whether its table is still being made by the collector thread, the new
    // set while its entries are cleared (over steps, when the thread does not
    // run: fresh memory is slow), then the target's own former set, joined
    // after the first.
    uint32_t joinCapacity = 0;
    bool joinAwaitingTable = false;
    GCRememberedSet* joinInto = nullptr;
    uint32_t joinClearCursor = 0;
    GCRememberedSet* joiningNext = nullptr;
    int32_t joinTarget = 0;
    uint32_t joinCursor = 0;
};

// Moves the remembered sets of generations index - 2 .. 0 one generation up.
// When the highest of them has members, the join phase begins, in which they
// join the set of index - 1 (true then).
bool GCJoin_PromoteRememberedSets(int32_t index);
// Goes on with the join; false when the step's budget ran out first.
bool GCJoin_Slice(GCBudget& budget);
// Completes the join at once (main thread).
void GCJoin_Finish();
