#include "Files/Code/GCRememberedJoin.h"

#include <utility>

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/GCRememberedSet.h"
#include "Files/Instance/ZZObjectBase.h"

namespace {
// Work units of the budget: moving a member costs about as much as visiting
// this many slots in a sweep.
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
}  // namespace

bool GCJoin_PromoteRememberedSets(int32_t index) {
    if (index < 2) return false;
    // Each of the sets 0 .. index - 2 moves one generation up, the highest
    // joining the set of index - 1. Only that join copies entries, and it
    // copies the smaller set into the larger, over as many steps as it
    // takes; the others move whole.
    GCGeneration* top = GC_Generation(index - 1);
    GCGeneration* below = GC_Generation(index - 2);
    if (below->remembered->Count() > top->remembered->Count()) std::swap(top->remembered, below->remembered);
    GCRememberedSet* from = below->remembered;
    GCRememberedSet* emptied = from;
    const bool joins = from->Count() > 0;
    if (joins) {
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
    return joins;
}

bool GCJoin_Slice(GCBudget& budget) {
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

void GCJoin_Finish() {
    GCBudget unlimited{false, 0};
    GCJoin_Slice(unlimited);
}
