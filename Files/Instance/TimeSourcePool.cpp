// The time-source records: the pool with its three roots, the index table,
// configuration with its checks, and deletion of subtrees.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "Files/Base/Console.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/TimeSource.h"
#include "Files/Instance/TimeSourceRecord.h"

// Enters the proxy in the collector's books: an object slot, the current generation, whose slot
// range has to cover that slot, and the root container. Being a root is what keeps the proxy, and
// through Mark the source's values, alive.
TimeSource_GCProxy::TimeSource_GCProxy(TimeSourceRecord* record) : ZZObjectBase(0, KIND_UNSET), m_record(record) {
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
    objectKind = OBJKIND_GCPROXY;
    GCRootContainer_Add(this);
}

bool TimeSource_GCProxy::Mark(uint32_t* bits, int32_t bitCount) {
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    // A detached proxy may still be around until the collector frees it. Its record may by then
    // hold another source, so it must not be followed.
    if (m_record != nullptr) {
        GC_MarkValue(&m_record->callback, this);
        GC_MarkValue(&m_record->args, this);
    }
    return true;
}

void TimeSource_GCProxy::Free() {
    FreeContents(this, nullptr);
    delete this;
}

void TimeSource_GCProxy::FreeDeferred(DeferredFreeList* list) {
    FreeContents(this, list);
    delete this;
}

// The proxy is not deleted here. Once out of the root container it is left to the collector, which
// ends it through Free or FreeDeferred.
void TimeSource_GCProxy::Detach() {
    m_record = nullptr;
    GCRootContainer_Remove(this);
}

// Defined ahead of the pool because the pool's constructor appends the roots to it during static
// initialisation. It holds pointers, so growing it moves no record and a TimeSourceRecord* stays
// valid.
std::vector<TimeSourceRecord*> g_TimeSourceRecords;

namespace {

// Ties together the records, the slots free for reuse and the script indices. A slot is reused, an
// index is not: nextIndex only goes up, so an old index cannot come to name a newer source.
struct Pool {
    std::vector<TimeSourceRecord*>& records = g_TimeSourceRecords;
    std::vector<int32_t> freeSlots;
    std::unordered_map<int32_t, int32_t> table;  // script index -> slot
    int32_t nextIndex = 0;

    Pool() {
        const int32_t types[] = {TIMESOURCE_TYPE_ROOT, TIMESOURCE_TYPE_STATEFUL, TIMESOURCE_TYPE_ROOT};
        for (int32_t slot = 0; slot < 3; ++slot) {
            auto* root = new TimeSourceRecord;
            root->index = slot;
            root->slot = slot;
            root->type = types[slot];
            // Only the game root starts active, as its state can be read and changed by scripts.
            // The other two stay initial, which holds nothing back, since time is handed on
            // whatever the parent's state.
            root->state = slot == TIMESOURCE_GAME ? TIMESOURCE_ACTIVE : TIMESOURCE_INITIAL;
            root->alive = true;
            RValue_InitUnset(&root->callback);
            records.push_back(root);
        }
        // The call-later root is left out of the table, so a script that passes index 2 finds
        // nothing. The index still stays reserved, as counting starts at 3.
        table[TIMESOURCE_GLOBAL] = TIMESOURCE_GLOBAL;
        table[TIMESOURCE_GAME] = TIMESOURCE_GAME;
        nextIndex = 3;
    }
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

// The roots exist before anything can ask for a record.
const Pool& g_poolAtStart = ThePool();

int32_t TakeSlot() {
    Pool& pool = ThePool();
    // The slot freed last is reused first. Its record keeps its slot number and raised generation,
    // and the other fields are set again by TimeSource_NewChild and Apply.
    if (!pool.freeSlots.empty()) {
        const int32_t slot = pool.freeSlots.back();
        pool.freeSlots.pop_back();
        return slot;
    }
    pool.records.push_back(new TimeSourceRecord);
    pool.records.back()->slot = static_cast<int32_t>(pool.records.size() - 1);
    return pool.records.back()->slot;
}

void DropProxy(TimeSourceRecord* record) {
    if (record->proxy == nullptr) return;
    record->proxy->Detach();
    record->proxy = nullptr;
}

// Lets go of the callback and the argument copy.
void ReleaseValues(TimeSourceRecord* record) {
    // The callback is set back to unset after it is freed, while the arguments are only freed;
    // both callers deal with that field afterwards, Apply by storing the new copy and
    // TimeSource_NewChild by initialising it on reuse. The proxy goes last.
    RValue_Free(&record->callback);
    RValue_InitUnset(&record->callback);
    RValue_Free(&record->args);
    DropProxy(record);
}

// The record back to the pool, with its subtree.
void FreeSubtree(int32_t slot) {
    TimeSourceRecord* record = TimeSource_Record(slot);
    // The children's own lists are emptied by the recursion, but this record's list is not changed
    // until the loop is over. The caller must already have removed the slot from the parent's list
    // and the index from the table.
    for (const TimeSourceChild& child : record->children) FreeSubtree(child.slot);
    record->children.clear();
    ReleaseValues(record);
    record->alive = false;
    record->destroyPending = false;
    record->inCallback = false;
    record->parent = -1;
    // From here on a (slot, generation) pair copied earlier by the walk no longer matches, even if
    // the slot is handed out again before the walk reaches it.
    ++record->generation;
    ThePool().freeSlots.push_back(slot);
}

// The checks of a configuration, in their order; the warnings do not stop it.
bool Validate(int32_t units, const RValue* callback, const RValue* args, int64_t repetitions, int32_t expiryType,
              double period) {
    if (units != TIMESOURCE_SECONDS && units != TIMESOURCE_FRAMES) {
        RuntimeError_Report("Illegal time source unit type: %d", units);
        return false;
    }
    if (units == TIMESOURCE_FRAMES) {
        // A frame period of 0.5 gets the first warning and becomes 1; 2.5 gets the second and
        // becomes 2. The comparison is negated so that a period that is not a number is warned
        // about too.
        if (period < 1)
            g_RunnerConsole->Output("Warning: Frame-based time source period was too low and will be clipped (min: 1).\n");
        else if (!(std::trunc(period) == period))
            g_RunnerConsole->Output(
                "Warning: Non-integral period for a frame-based time source will be converted to an integer.\n");
    } else if (period < 1e-6) {
        g_RunnerConsole->Output("Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n");
    }
    if (callback == nullptr || !RValue_IsCallable(callback)) {
        RuntimeError_Report("Time source callback must be a method or function");
        return false;
    }
    // No argument array at all is accepted. An array that claims elements but has no storage is
    // refused, because the call later takes the address of each element.
    if (args != nullptr &&
        (!RValue_IsArray(args) || (args->arr != nullptr && args->arr->length > 0 && args->arr->items == nullptr))) {
        RuntimeError_Report("Time source callback arguments must be an array");
        return false;
    }
    // Accepts -1 for no end and any count from 1 up. Zero is refused because a remaining count of
    // 0 means used up.
    if (repetitions == 0 || repetitions < -1) {
        RuntimeError_Report("Illegal time source repetition value: %lld", static_cast<long long>(repetitions));
        return false;
    }
    if (expiryType != 0 && expiryType != 1) {
        RuntimeError_Report("Illegal time source expiry type: %d", expiryType);
        return false;
    }
    return true;
}

// Whole microseconds or frames, at least 1; huge values stop at the largest
// double below 2^63, and a period that is not a number gets the minimum.
int64_t ConvertPeriod(int32_t units, double period) {
    if (std::isnan(period)) return 1;
    // Fractions are cut off, not rounded: 2.9 frames give 2, and 0.0000025 seconds give 2
    // microseconds. The final maximum covers a product that lands just below 1.
    const double clipped = units == TIMESOURCE_FRAMES ? std::max(period, 1.0) : std::max(period, 1e-6) * 1000000.0;
    // Converting a double outside the range of int64_t is undefined behaviour, so the limit is
    // applied before the cast. The constant returned is the same number as the one compared with.
    if (clipped > 9223372036854774784.0) return 0x7FFFFFFFFFFFFC00;
    return std::max<int64_t>(static_cast<int64_t>(clipped), 1);
}

}  // namespace

// Overwrites every state without looking at the old one and leaves elapsed time and counts alone;
// callers that want those cleared do it themselves.
void TimeSource_SetStateRecursive(TimeSourceRecord* record, int32_t state) {
    record->state = state;
    for (const TimeSourceChild& child : record->children) TimeSource_SetStateRecursive(TimeSource_Record(child.slot), state);
}

TimeSourceRecord* TimeSource_Lookup(int32_t index) {
    Pool& pool = ThePool();
    // Uses find, since the subscript operator would add an entry for an unknown index and make it
    // lead to slot 0, the global root.
    const auto found = pool.table.find(index);
    return found == pool.table.end() ? nullptr : pool.records[found->second];
}

namespace {

// A configuration that passed its checks.
void Apply(TimeSourceRecord* record, int32_t units, const RValue* callback, const RValue* args, int64_t repetitions,
           int32_t expiryType, double period) {
    record->period = ConvertPeriod(units, period);
    record->units = units;
    record->repetitions = repetitions;
    record->expiryType = expiryType;
    // The old values and their proxy go before the new ones are stored, so a source has at most
    // one attached proxy. On a fresh record this works because TimeSource_NewChild has initialised
    // both values.
    ReleaseValues(record);
    // The copy is made before anything is stored, so the stores below run
    // no code of the collector's.
    RValue copy;
    RValue_InitUndefined(&copy);
    // The source keeps its own array, so elements a script later assigns in the original do not
    // change what the callback receives.
    if (args != nullptr && RValue_IsArray(args) && args->arr != nullptr)
        RValue_InitArray(&copy, Array_CopyRange(args->arr, 0, 0, ARRAY_COPY_ALL));
    // A proxy is needed only if there is something for the collector to see. A plain function id
    // without arguments goes through the other branch and costs no proxy.
    if (RValue_IsObject(callback) || RValue_IsArray(&copy)) {
        record->proxy = new TimeSource_GCProxy(record);
        GCTempRoot root(record->proxy);
        RValue_CopyInto(&record->callback, callback);
        record->args = copy;
    } else {
        RValue_CopyInto(&record->callback, callback);
        record->args = copy;
    }
    // A reconfigured source has to be started again, and so do its descendants, whose states are
    // set back too. The counters that follow are reset for this source alone.
    TimeSource_SetStateRecursive(record, TIMESOURCE_INITIAL);
    record->elapsed = 0;
    record->repetitionsRemaining = repetitions;
    record->repetitionsCompleted = 0;
}

}  // namespace

bool TimeSource_Configure(TimeSourceRecord* record, int32_t units, const RValue* callback, const RValue* args,
                          int64_t repetitions, int32_t expiryType, double period) {
    if (!Validate(units, callback, args, repetitions, expiryType, period)) return false;
    Apply(record, units, callback, args, repetitions, expiryType, period);
    return true;
}

TimeSourceRecord* TimeSource_NewChild(int32_t parentSlot, int32_t units, const RValue* callback,
                                      const RValue* args, int64_t repetitions, int32_t expiryType, double period) {
    // The index is taken whether or not the configuration passes.
    const int32_t index = ThePool().nextIndex++;
    // Checked before a slot is taken, so a refused configuration leaves the pool and the parent's
    // list as they were.
    if (!Validate(units, callback, args, repetitions, expiryType, period)) return nullptr;
    const int32_t slot = TakeSlot();
    TimeSourceRecord* record = TimeSource_Record(slot);
    record->index = index;
    record->type = TIMESOURCE_TYPE_CONFIGURABLE;
    record->alive = true;
    record->parent = parentSlot;
    record->time = 0;
    // A reused record still has an argument field that was freed but not reset, and Apply begins
    // by freeing both values. They must hold something valid first.
    RValue_InitUnset(&record->callback);
    RValue_InitUndefined(&record->args);
    Apply(record, units, callback, args, repetitions, expiryType, period);
    // The source joins its parent last, fully configured, with the generation the slot has now. A
    // walk in progress goes over its own copy of the list, so appending does not disturb it.
    TimeSource_Record(parentSlot)->children.push_back({slot, record->generation});
    return record;
}

void TimeSource_RemoveChild(TimeSourceRecord* parent, int32_t childSlot) {
    auto& children = parent->children;
    const auto found = std::find_if(children.begin(), children.end(),
                                    [childSlot](const TimeSourceChild& child) { return child.slot == childSlot; });
    // A slot that is not in this parent's list is left alone, as it may be free or belong to a
    // source elsewhere in the tree.
    if (found == children.end()) return;
    // Erasing keeps the others in creation order, which is the order in which expiries run and
    // TimeSource_GetChildren reports.
    children.erase(found);
    FreeSubtree(childSlot);
}

void TimeSource_RemoveAllChildren(TimeSourceRecord* record) {
    for (const TimeSourceChild& child : record->children) FreeSubtree(child.slot);
    record->children.clear();
}

void TimeSource_Unregister(TimeSourceRecord* record) {
    for (const TimeSourceChild& child : record->children) TimeSource_Unregister(TimeSource_Record(child.slot));
    // The global and game entries are kept, so destroying a root's tree leaves the root usable.
    // Erasing an index that is no longer in the table does nothing, which covers descendants
    // already unregistered.
    if (record->index != TIMESOURCE_GLOBAL && record->index != TIMESOURCE_GAME) ThePool().table.erase(record->index);
}

void TimeSource_Register(TimeSourceRecord* record) { ThePool().table[record->index] = record->slot; }

int32_t TimeSource_TableSize() { return static_cast<int32_t>(ThePool().table.size()); }

void TimeSource_FreeAll() {
    Pool& pool = ThePool();
    for (int32_t slot = 0; slot < 3; ++slot) {
        // The roots' records stay and their subtrees return to the pool, so the slots are ready
        // for the next game's sources.
        TimeSource_RemoveAllChildren(pool.records[slot]);
        // Time collected but not yet handed out is dropped, otherwise the next sources would
        // receive it in their first update.
        pool.records[slot]->time = 0;
    }
    pool.records[TIMESOURCE_GAME]->state = TIMESOURCE_ACTIVE;
    // Freeing a subtree leaves its table entries behind, so the table is emptied as a whole and
    // the two visible roots are entered again. nextIndex is not touched.
    pool.table.clear();
    pool.table[TIMESOURCE_GLOBAL] = TIMESOURCE_GLOBAL;
    pool.table[TIMESOURCE_GAME] = TIMESOURCE_GAME;
}
