// Time passing through the tree and the update walk: expiries run depth
// first in child order, and sources marked for destruction are deleted once
// their callback and their subtree's walk have returned.
//
// A callback may create, destroy and change any source. The walk therefore
// goes over a copy of each child list and names every child by its slot and
// generation: a child deleted meanwhile (its slot freed, perhaps reused by a
// source made in the same callback) no longer matches and is skipped, so a
// source made in a callback first runs in the next update. The copies live
// in one scratch list that keeps its room from update to update.
#include <vector>

#include "Files/Code/Code_Method.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueArray.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/TimeSource.h"
#include "Files/Instance/TimeSourceRecord.h"
#include "Files/Variable/Variable_Global.h"

namespace {

std::vector<TimeSourceChild> s_scratch;
std::vector<RValue*> s_argPointers;

// Gives the scratch list back to the size it had when a walk step began,
// however the step ends.
class ScratchMark {
public:
    ScratchMark() : m_size(s_scratch.size()) {}
    ~ScratchMark() { s_scratch.resize(m_size); }
    ScratchMark(const ScratchMark&) = delete;
    ScratchMark& operator=(const ScratchMark&) = delete;
    size_t Size() const { return m_size; }

private:
    size_t m_size;
};

// The child the identity names, while it is still the parent's.
TimeSourceRecord* Live(TimeSourceChild id, int32_t parentSlot) {
    TimeSourceRecord* record = TimeSource_Record(id.slot);
    return record->alive && record->generation == id.generation && record->parent == parentSlot ? record : nullptr;
}

// A root's time passes through every descendant as it is; nothing reads it
// on the way, so only the active sources' counts change.
void AddTimeToChildren(const TimeSourceRecord* parent, int64_t amount) {
    for (const TimeSourceChild& child : parent->children) {
        TimeSourceRecord* record = TimeSource_Record(child.slot);
        if (record->state == TIMESOURCE_ACTIVE) {
            if (record->units == TIMESOURCE_FRAMES)
                record->elapsed += 1;
            else if (record->units == TIMESOURCE_SECONDS)
                record->elapsed += amount;
        }
        if (!record->children.empty()) AddTimeToChildren(record, amount);
    }
}

void Distribute(TimeSourceRecord* root) {
    AddTimeToChildren(root, root->time);
    root->time = 0;
}

// Temporary roots for the objects a call holds (none for a plain number).
class KeepAlive {
public:
    KeepAlive(ZZObjectBase* first, ZZObjectBase* second) {
        for (ZZObjectBase* object : {first, second})
            if (object != nullptr) {
                GCTempRoots_Push(object);
                ++m_count;
            }
    }
    ~KeepAlive() { GCTempRoots_Pop(m_count); }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    int32_t m_count = 0;
};

class InCallback {
public:
    explicit InCallback(TimeSourceRecord* record) : m_record(record) { record->inCallback = true; }
    ~InCallback() { m_record->inCallback = false; }
    InCallback(const InCallback&) = delete;
    InCallback& operator=(const InCallback&) = delete;

private:
    TimeSourceRecord* m_record;
};

// A callback without arguments whose value holds no counted reference (a
// function id, or a method, which the collector keeps): the commonest
// sources. The call works on a copy of the value, with a method held as a
// temporary root, so a reconfiguration from inside the callback cannot free
// what the running call reads.
bool RunCallbackWithoutArguments(TimeSourceRecord* record) {
    if (RValue_NeedsRelease(&record->callback) || RValue_IsArray(&record->args)) return false;
    const RValue callee = record->callback;
    const bool method = RValue_Kind(&callee) == KIND_OBJECT;
    if (method) GCTempRoots_Push(callee.obj);
    RValue result;
    RValue_InitReal(&result, 0);
    {
        InCallback flag(record);
        CInstance* global = AsInstance(GlobalObject);
        Method_CallValue(global, global, &result, 0, &callee, nullptr);
    }
    if (method) GCTempRoots_Pop();
    RValue_Free(&result);
    return true;
}

// The callback with its arguments. The call holds its own references to
// both, so that a reconfiguration from inside the callback cannot free what
// the running call reads.
void RunCallback(TimeSourceRecord* record) {
    if (RunCallbackWithoutArguments(record)) return;
    RValue callee;
    RValue args;
    RValue_CopyIntoUnheld(&callee, &record->callback);
    RValue_CopyIntoUnheld(&args, &record->args);
    RValueArray* array = RValue_IsArray(&args) ? args.arr : nullptr;
    KeepAlive keep(RValue_IsObject(&callee) ? callee.obj : nullptr, array != nullptr ? array->thing : nullptr);
    const int32_t count = array != nullptr ? array->length : 0;
    // One callback runs at a time (callbacks run from the walk alone), so
    // one list of argument pointers, which keeps its room, serves them all.
    s_argPointers.resize(count);
    RValue** pointers = s_argPointers.data();
    for (int32_t i = 0; i < count; ++i) pointers[i] = &array->items[i];
    RValue result;
    RValue_InitReal(&result, 0);
    {
        InCallback flag(record);
        CInstance* global = AsInstance(GlobalObject);
        Method_CallValue(global, global, &result, count, &callee, count > 0 ? pointers : nullptr);
    }
    RValue_Free(&result);
    RValue_Free(&callee);
    RValue_Free(&args);
}

// Counters and state change before the callback, which sees them.
void OnExpire(TimeSourceRecord* record) {
    ++record->repetitionsCompleted;
    if (record->repetitionsRemaining > 0) --record->repetitionsRemaining;
    if (record->repetitionsRemaining != 0) {
        // Whole periods past the first are dropped (the division only
        // when more than one passed).
        record->elapsed -= record->period;
        if (record->elapsed >= record->period) record->elapsed %= record->period;
    } else {
        record->elapsed = record->period;
        if (record->type == TIMESOURCE_TYPE_SELF_DESTRUCTING)
            record->destroyPending = true;
        else
            record->state = TIMESOURCE_STOPPED;
    }
    RunCallback(record);
}

void Walk(int32_t slot) {
    const TimeSourceRecord* source = TimeSource_Record(slot);
    if (source->children.empty()) return;
    ScratchMark mark;
    const size_t begin = mark.Size();
    s_scratch.insert(s_scratch.end(), source->children.begin(), source->children.end());
    const size_t end = s_scratch.size();
    for (size_t i = begin; i < end; ++i) {
        const TimeSourceChild id = s_scratch[i];
        TimeSourceRecord* child = Live(id, slot);
        if (child == nullptr) continue;
        if (!child->destroyPending) {
            // Only a callback can change a source, so the child is looked at
            // again after one has run, and only then.
            if (child->state == TIMESOURCE_ACTIVE && child->elapsed >= child->period) {
                OnExpire(child);
                child = Live(id, slot);
                if (child == nullptr) continue;
            }
            if (!child->children.empty()) {
                Walk(id.slot);
                child = Live(id, slot);
                if (child == nullptr) continue;
            }
            if (!child->destroyPending) continue;
        }
        TimeSource_RemoveChild(TimeSource_Record(slot), id.slot);
    }
}

}  // namespace

void TimeSource_AddRealTime(int64_t micros) {
    TimeSource_Record(TIMESOURCE_GLOBAL)->time += micros;
    TimeSource_Record(TIMESOURCE_CALL_LATER)->time += micros;
}

void TimeSource_Update(int64_t deltaMicros) {
    Distribute(TimeSource_Record(TIMESOURCE_GLOBAL));
    Distribute(TimeSource_Record(TIMESOURCE_CALL_LATER));
    TimeSourceRecord* game = TimeSource_Record(TIMESOURCE_GAME);
    game->time += deltaMicros;
    Distribute(game);
    Walk(TIMESOURCE_GLOBAL);
    Walk(TIMESOURCE_CALL_LATER);
    Walk(TIMESOURCE_GAME);
}
