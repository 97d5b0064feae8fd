#pragma once
// The time-source records behind Files/Instance/TimeSource.h, shared by the
// pool, the update walk and the script operations.
#include <cstdint>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Instance/ZZObjectBase.h"

struct TimeSourceRecord;

// A child as its parent lists it: the slot, and the generation the record
// had when the child was made there.
struct TimeSourceChild {
    int32_t slot;
    uint32_t generation;
};

// Shows the collector the callback and the argument copy of one source, so
// that a method or array held only by the source stays alive. A source gets
// one when it holds a collectable value and detaches it when it lets go.
class TimeSource_GCProxy : public ZZObjectBase {
public:
    explicit TimeSource_GCProxy(TimeSourceRecord* record);
    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;
    // Forgets the record and leaves the root container.
    void Detach();

    TimeSourceRecord* m_record;
};

// The fields the update walk reads for every source come first, so that
// the distribution pass over thousands of sources reads one cache line of
// each record.
struct TimeSourceRecord {
    // Raised each time the slot is freed: a (slot, generation) pair names one
    // source for good.
    uint32_t generation = 0;
    int32_t parent = -1;  // the parent's slot, -1 for a root
    int32_t state = 0;
    int32_t units = 0;
    bool alive = false;
    bool destroyPending = false;
    bool inCallback = false;
    int64_t elapsed = 0;  // microseconds or updates counted towards the period
    int64_t period = 1;
    std::vector<TimeSourceChild> children;  // in creation order
    // A root's undistributed time.
    int64_t time = 0;
    RValue callback{};  // unset when none
    RValue args{};      // undefined, or the private copy of the argument array
    int32_t type = 0;
    int32_t expiryType = 1;
    int64_t repetitions = 0;  // -1: without end
    int64_t repetitionsRemaining = 0;
    int64_t repetitionsCompleted = 0;
    int32_t index = -1;
    int32_t slot = -1;  // where the pool keeps it
    TimeSource_GCProxy* proxy = nullptr;
};

// Every record by slot (slots 0, 1 and 2 are the roots; records never move).
extern std::vector<TimeSourceRecord*> g_TimeSourceRecords;
inline TimeSourceRecord* TimeSource_Record(int32_t slot) { return g_TimeSourceRecords[slot]; }
// The record the table holds under a script index, or null.
TimeSourceRecord* TimeSource_Lookup(int32_t index);
// The state of the record and of every descendant.
void TimeSource_SetStateRecursive(TimeSourceRecord* record, int32_t state);
// A configurable record (type 2, state initial, not configured) appended to
// the parent's children; null when the configuration's checks failed (the
// record is given back).
TimeSourceRecord* TimeSource_NewChild(int32_t parentSlot, int32_t units, const RValue* callback,
                                      const RValue* args, int64_t repetitions, int32_t expiryType, double period);
// Checks then applies a configuration; false (the source unchanged) after a
// runtime error.
bool TimeSource_Configure(TimeSourceRecord* record, int32_t units, const RValue* callback, const RValue* args,
                          int64_t repetitions, int32_t expiryType, double period);
// Deletes a child and its subtree at once (nothing when it is not a child).
void TimeSource_RemoveChild(TimeSourceRecord* parent, int32_t childSlot);
// Deletes every child of the record and their subtrees.
void TimeSource_RemoveAllChildren(TimeSourceRecord* record);
// Takes the source and its descendants out of the table (0 and 1 stay).
void TimeSource_Unregister(TimeSourceRecord* record);
void TimeSource_Register(TimeSourceRecord* record);
int32_t TimeSource_TableSize();
