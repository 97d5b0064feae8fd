// What scripts may do to time sources: create, destroy, change the state of,
// reconfigure and read sources named by their index, and schedule calls on
// the call-later root. Misuse through an index prints a console message and
// changes nothing.
#include "Files/Base/Console.h"
#include "Files/Instance/TimeSource.h"
#include "Files/Instance/TimeSourceRecord.h"

namespace {

// Only the indices in the table are found here. The call-later root and the sources below it are
// never registered, so their indices give the message and null like any unknown number.
TimeSourceRecord* Find(int32_t index) {
    TimeSourceRecord* record = TimeSource_Lookup(index);
    if (record == nullptr)
        g_RunnerConsole->Output("Error: Index %d does not correspond to an existing time source\n", index);
    return record;
}

// The four types split two ways. Configurable and self-destructing sources count as scripted and
// may be destroyed; the game root and configurable sources have a state that scripts may change
// and read. A configurable source is in both groups, a plain root in neither.
bool IsScripted(const TimeSourceRecord* record) {
    return record->type == TIMESOURCE_TYPE_CONFIGURABLE || record->type == TIMESOURCE_TYPE_SELF_DESTRUCTING;
}
bool HasState(const TimeSourceRecord* record) {
    return record->type == TIMESOURCE_TYPE_STATEFUL || record->type == TIMESOURCE_TYPE_CONFIGURABLE;
}

// A scripted source, or null after the message.
TimeSourceRecord* FindScripted(int32_t index, const char* message) {
    TimeSourceRecord* record = Find(index);
    if (record == nullptr) return nullptr;
    // The message is printed only for an index that exists but names a root. An unknown index has
    // already had its own message from Find, so a caller prints nothing more on null.
    if (IsScripted(record)) return record;
    g_RunnerConsole->Output("%s", message);
    return nullptr;
}
// Accepts the game root as well as configurable sources, which is how pausing index 1 reaches
// everything below it. The global root ends in the message.
TimeSourceRecord* FindStateful(int32_t index) {
    TimeSourceRecord* record = Find(index);
    if (record == nullptr) return nullptr;
    if (HasState(record)) return record;
    g_RunnerConsole->Output("Error: Cannot change the state of a stateless built-in time source\n");
    return nullptr;
}
// A getter's source: scripted, with no message for a root.
TimeSourceRecord* FindForGetter(int32_t index) {
    TimeSourceRecord* record = Find(index);
    return record != nullptr && IsScripted(record) ? record : nullptr;
}

constexpr const char* kBuiltinDestroy = "Error: Cannot destroy a built-in time source\n";
constexpr const char* kBuiltinReset = "Error: Cannot reset a built-in time source\n";

// The first source of the subtree whose callback is running.
const TimeSourceRecord* FindInCallback(const TimeSourceRecord* record) {
    // Looks at the source itself before its children, depth first. One running callback anywhere
    // below is enough to rule out freeing the subtree at once.
    if (record->inCallback) return record;
    for (const TimeSourceChild& child : record->children)
        if (const TimeSourceRecord* found = FindInCallback(TimeSource_Record(child.slot))) return found;
    return nullptr;
}

void MarkForDestruction(TimeSourceRecord* record, bool recursive) {
    // A root is never marked, but the recursion goes on through it, so destroying a root's tree
    // marks its descendants and leaves the root in place.
    if (IsScripted(record)) record->destroyPending = true;
    if (!recursive) return;
    for (const TimeSourceChild& child : record->children) MarkForDestruction(TimeSource_Record(child.slot), true);
}

// Compares script indices, not slots, and searches the records themselves. It therefore finds
// call-later sources, which a table lookup cannot.
TimeSourceRecord* FindInTree(TimeSourceRecord* record, int32_t index) {
    if (record->index == index) return record;
    for (const TimeSourceChild& child : record->children)
        if (TimeSourceRecord* found = FindInTree(TimeSource_Record(child.slot), index)) return found;
    return nullptr;
}

// A source destroying itself from its callback is only marked: the walk
// deletes it once the callback has returned.
void DestroyOne(TimeSourceRecord* record) {
    // The walk still writes inCallback and reads destroyPending in this record after the callback
    // returns. Freed now, the slot could already belong to a source made in the same callback.
    if (record->inCallback)
        MarkForDestruction(record, false);
    else
        TimeSource_RemoveChild(TimeSource_Record(record->parent), record->slot);
}

void StopSubtree(TimeSourceRecord* record) {
    // Sources never started keep their initial state, and used-up ones keep elapsed equal to
    // period, so their time remaining still reads 0. The children are visited whatever was decided
    // for the parent.
    if (record->state != TIMESOURCE_INITIAL && record->repetitionsRemaining != 0) {
        record->state = TIMESOURCE_STOPPED;
        record->elapsed = 0;
    }
    for (const TimeSourceChild& child : record->children) StopSubtree(TimeSource_Record(child.slot));
}

// Changes only the sources that are in the state `from`, so a pause leaves initial and stopped
// sources alone and a resume wakes only paused ones. The descent does not stop at a source that
// did not match.
void ChangeSubtree(TimeSourceRecord* record, int32_t from, int32_t to) {
    if (record->state == from) record->state = to;
    for (const TimeSourceChild& child : record->children) ChangeSubtree(TimeSource_Record(child.slot), from, to);
}

// Undoes the scaling of the stored period: 1500000 microseconds read as 1.5 seconds, while 30
// frames read as 30.
double InUnits(const TimeSourceRecord* record, int64_t amount) {
    return record->units == TIMESOURCE_SECONDS ? static_cast<double>(amount) / 1000000.0 : static_cast<double>(amount);
}

}  // namespace

int32_t TimeSource_Create(int32_t parent, int32_t units, const RValue* callback, const RValue* args,
                          int64_t repetitions, int32_t expiryType, double period) {
    TimeSourceRecord* parentRecord = Find(parent);
    if (parentRecord == nullptr) return -1;
    TimeSourceRecord* record =
        TimeSource_NewChild(parentRecord->slot, units, callback, args, repetitions, expiryType, period);
    if (record == nullptr) return -1;
    // Registration is a separate step because TimeSource_NewChild also serves
    // TimeSource_CallLater, whose sources stay out of the table. The new source is in its initial
    // state and counts no time until it is started.
    TimeSource_Register(record);
    return record->index;
}

void TimeSource_Destroy(int32_t index) {
    TimeSourceRecord* record = FindScripted(index, kBuiltinDestroy);
    if (record == nullptr) return;
    // Refused while children exist, because removing the record would free them too.
    // TimeSource_DestroyTree is the call that takes them along.
    if (!record->children.empty()) {
        g_RunnerConsole->Output(
            "Error: Cannot destroy the time source (index %d) until its children have been destroyed\n", index);
        return;
    }
    // Must come before the record is freed: freeing does not touch the table, and an entry left
    // behind would lead to whichever source takes the slot next. It also makes the index unknown
    // at once when the source is only marked.
    TimeSource_Unregister(record);
    DestroyOne(record);
}

void TimeSource_DestroyTree(int32_t index) {
    TimeSourceRecord* record = Find(index);
    if (record == nullptr) return;
    TimeSource_Unregister(record);
    // If a child's callback destroys its parent's tree, both are only marked. The walk deletes the
    // child after its callback returns, and the parent once the walk of its children is over. With
    // no callback running in the subtree, it is freed immediately.
    if (FindInCallback(record) != nullptr)
        MarkForDestruction(record, true);
    else if (record->parent < 0)
        TimeSource_RemoveAllChildren(record);
    else
        TimeSource_RemoveChild(TimeSource_Record(record->parent), record->slot);
}

void TimeSource_Start(int32_t index) {
    TimeSourceRecord* record = FindStateful(index);
    if (record == nullptr) return;
    // The game root has no repetitions of its own and its count stays 0, so the type is checked
    // first to keep it out of this branch.
    if (record->type == TIMESOURCE_TYPE_CONFIGURABLE && record->repetitionsRemaining == 0) {
        // Used up: run the full repetitions again; the completed count goes on.
        record->state = TIMESOURCE_INITIAL;
        record->elapsed = 0;
        record->repetitionsRemaining = record->repetitions;
    }
    // Every descendant becomes active too, whether it was initial, paused or stopped. Only the
    // named source has its repetitions refilled above.
    TimeSource_SetStateRecursive(record, TIMESOURCE_ACTIVE);
}

void TimeSource_Stop(int32_t index) {
    if (TimeSourceRecord* record = FindScripted(index, "Error: Cannot stop a built-in time source\n"))
        StopSubtree(record);
}

// Time flows through a paused parent, so a pause has to be written into each active descendant;
// changing the parent alone would leave its children counting.
void TimeSource_Pause(int32_t index) {
    if (TimeSourceRecord* record = FindStateful(index)) ChangeSubtree(record, TIMESOURCE_ACTIVE, TIMESOURCE_PAUSED);
}

void TimeSource_Resume(int32_t index) {
    if (TimeSourceRecord* record = FindStateful(index)) ChangeSubtree(record, TIMESOURCE_PAUSED, TIMESOURCE_ACTIVE);
}

void TimeSource_Reset(int32_t index) {
    TimeSourceRecord* record = FindScripted(index, kBuiltinReset);
    if (record == nullptr) return;
    // The state goes back to initial through the whole subtree, but the counters below are
    // restored for the named source only. Unlike TimeSource_Start, this also clears the completed
    // count.
    TimeSource_SetStateRecursive(record, TIMESOURCE_INITIAL);
    record->elapsed = 0;
    record->repetitionsRemaining = record->repetitions;
    record->repetitionsCompleted = 0;
}

void TimeSource_Reconfigure(int32_t index, int32_t units, const RValue* callback, const RValue* args,
                            int64_t repetitions, int32_t expiryType, double period) {
    // A root is turned away with the reset message here as well. When the checks fail, the source
    // keeps its old configuration, counters and state.
    if (TimeSourceRecord* record = FindScripted(index, kBuiltinReset))
        TimeSource_Configure(record, units, callback, args, repetitions, expiryType, period);
}

double TimeSource_GetPeriod(int32_t index) {
    const TimeSourceRecord* record = FindForGetter(index);
    return record != nullptr ? InUnits(record, record->period) : -1;
}

int64_t TimeSource_GetRepsCompleted(int32_t index) {
    const TimeSourceRecord* record = FindForGetter(index);
    return record != nullptr ? record->repetitionsCompleted : -1;
}

int64_t TimeSource_GetRepsRemaining(int32_t index) {
    const TimeSourceRecord* record = FindForGetter(index);
    // The value -1 has two readings: no such scripted source, or a source that repeats without
    // end, whose remaining count stays at -1.
    return record != nullptr ? record->repetitionsRemaining : -1;
}

int32_t TimeSource_GetUnits(int32_t index) {
    const TimeSourceRecord* record = FindForGetter(index);
    return record != nullptr ? record->units : -1;
}

double TimeSource_GetTimeRemaining(int32_t index) {
    const TimeSourceRecord* record = FindForGetter(index);
    if (record == nullptr) return -1;
    // Time is handed out before the expiries run, so a callback can see a source that is already
    // past its period. With a period of 1000000 and 1016000 elapsed the result is 0, not -0.016.
    const int64_t left = record->period - record->elapsed;
    return InUnits(record, left > 0 ? left : 0);
}

int32_t TimeSource_GetState(int32_t index) {
    const TimeSourceRecord* record = Find(index);
    return record != nullptr && HasState(record) ? record->state : -1;
}

int32_t TimeSource_GetParent(int32_t index) {
    const TimeSourceRecord* record = FindForGetter(index);
    // The parent field holds a slot, so it is translated to the parent's script index. A scripted
    // source has a parent, which makes the slot valid here.
    return record != nullptr ? TimeSource_Record(record->parent)->index : -1;
}

int32_t TimeSource_GetChildren(int32_t index, int32_t* out, int32_t capacity) {
    const TimeSourceRecord* record = Find(index);
    if (record == nullptr) return -1;
    const int32_t count = static_cast<int32_t>(record->children.size());
    // Writes no more than `capacity` entries but returns the full count, so a result above
    // `capacity` tells the caller that the list was cut short.
    for (int32_t i = 0; i < count && i < capacity; ++i) out[i] = TimeSource_Record(record->children[i].slot)->index;
    return count;
}

bool TimeSource_InTable(int32_t index) { return TimeSource_Lookup(index) != nullptr; }

int32_t TimeSource_CallLater(int32_t units, const RValue* callback, bool loop, double period) {
    TimeSourceRecord* record =
        TimeSource_NewChild(TIMESOURCE_CALL_LATER, units, callback, nullptr, loop ? -1 : 1, 1, period);
    if (record == nullptr) return -1;
    // TimeSource_NewChild returns a configurable source in its initial state. The type is changed
    // so that the walk deletes it after its last repetition, and it is made active because no
    // start call can reach it through the table.
    record->type = TIMESOURCE_TYPE_SELF_DESTRUCTING;
    record->state = TIMESOURCE_ACTIVE;
    return record->index;
}

void TimeSource_CallCancel(int32_t index) {
    // Searching from the call-later root means that the index of an ordinary source is reported as
    // unknown here and cannot be cancelled by mistake. Index 2 matches the root itself and gets
    // the built-in message below.
    TimeSourceRecord* record = FindInTree(TimeSource_Record(TIMESOURCE_CALL_LATER), index);
    if (record == nullptr) {
        g_RunnerConsole->Output("Error: Index %d does not correspond to an existing time source\n", index);
        return;
    }
    if (!IsScripted(record)) {
        g_RunnerConsole->Output("%s", kBuiltinDestroy);
        return;
    }
    DestroyOne(record);
}

int32_t TimeSource_Count() {
    // The table counts the global and game roots, hence the 2 taken off. With two script sources
    // and one pending call, the sum is 1 + 4 - 2 = 3.
    return static_cast<int32_t>(TimeSource_Record(TIMESOURCE_CALL_LATER)->children.size()) + TimeSource_TableSize() -
           2;
}
