// A sweep gives the slots of dead objects that lie one after another back as
// one run. The table must end up exactly as giving each slot back on its own
// (GC_FreeObjectSlot) leaves it: the same free ranges, search start and live
// count, also when the free-range stack is full or its top range adjoins
// the run.
#include <algorithm>
#include <utility>
#include <vector>

#include "Files/Code/GCInternal.h"
#include "GCTestSupport.h"

namespace {
struct TableState {
    std::vector<GCFreeRange> ranges;
    int32_t searchStart;
    int32_t live;
};

TableState Snapshot() {
    const GCObjectTable& t = g_GCTable;
    return TableState{std::vector<GCFreeRange>(t.ranges, t.ranges + t.rangeCount), t.searchStart, t.live};
}

void Restore(const TableState& state) {
    GCObjectTable& t = g_GCTable;
    t.rangeCount = 0;
    for (const GCFreeRange& r : state.ranges) GCTable_PushRange(r.first, r.last);
    t.searchStart = state.searchStart;
    t.live = state.live;
}

// How the free-range stack is set before the slots are freed.
enum class Stack { AsItIs, TopAdjoinsFirst, FullElsewhere, FullTopAdjoinsFirst };

struct FreedRunCase {
    const char* name;
    std::vector<std::pair<int, int>> runs;  // [first, last] positions among the made objects, rising
    Stack stack;
};
}  // namespace

class GCFreedRunTest : public GCTest {};

TEST_F(GCFreedRunTest, RunsLeaveTheTableAsSlotBySlotFreeing) {
    const FreedRunCase cases[] = {
        {"one run", {{10, 19}}, Stack::AsItIs},
        {"runs and single slots, one slot or more apart", {{3, 5}, {7, 7}, {9, 12}, {20, 20}, {40, 40}}, Stack::AsItIs},
        {"the stack's top range ends just below the first slot", {{10, 14}, {30, 31}}, Stack::TopAdjoinsFirst},
        {"full stack, nothing adjoins", {{10, 14}, {20, 20}}, Stack::FullElsewhere},
        {"full stack, its top adjoins the first run", {{10, 14}, {20, 22}}, Stack::FullTopAdjoinsFirst},
    };
    constexpr int MADE = 64;
    std::vector<ZZObjectBase*> made;
    for (int i = 0; i < MADE; ++i) made.push_back(NewStruct());
    std::sort(made.begin(), made.end(), [](auto* a, auto* b) { return a->gcSlot < b->gcSlot; });

    for (const FreedRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> slots;
        for (auto [first, last] : c.runs)
            for (int i = first; i <= last; ++i) slots.push_back(made[i]->gcSlot);
        const TableState before = Snapshot();
        GCObjectTable& t = g_GCTable;
        if (c.stack == Stack::TopAdjoinsFirst) GCTable_PushRange(slots.front() - 3, slots.front() - 1);
        if (c.stack == Stack::FullElsewhere || c.stack == Stack::FullTopAdjoinsFirst) {
            // Ranges past the table's end are never handed out.
            for (int32_t far = t.capacity + 2; t.rangeCount < t.rangeCapacity; far += 2) GCTable_PushRange(far, far);
            if (c.stack == Stack::FullTopAdjoinsFirst) t.ranges[t.rangeCount - 1] = {slots.front() - 2, slots.front() - 1};
        }
        const TableState prepared = Snapshot();

        for (int32_t slot : slots) GC_FreeObjectSlot(slot);
        const TableState oneByOne = Snapshot();
        for (ZZObjectBase* object : made) GCTable_Set(object->gcSlot, object);
        Restore(prepared);

        GCFreedRun run;
        for (int32_t slot : slots) GCTable_FreeInRun(run, t.chunks[slot >> GC_TABLE_CHUNK_BITS], slot);
        GCTable_EndFreedRun(run);
        const TableState inRuns = Snapshot();

        ASSERT_EQ(inRuns.ranges.size(), oneByOne.ranges.size());
        for (size_t i = 0; i < inRuns.ranges.size(); ++i) {
            EXPECT_EQ(inRuns.ranges[i].first, oneByOne.ranges[i].first) << "range " << i;
            EXPECT_EQ(inRuns.ranges[i].last, oneByOne.ranges[i].last) << "range " << i;
        }
        EXPECT_EQ(inRuns.searchStart, oneByOne.searchStart);
        EXPECT_EQ(inRuns.live, oneByOne.live);
        for (int32_t slot : slots) EXPECT_EQ(GC_ObjectAt(slot), nullptr) << "slot " << slot;

        // The objects go back, for the next case and for the collection at the end.
        for (ZZObjectBase* object : made) GCTable_Set(object->gcSlot, object);
        Restore(before);
    }
}
