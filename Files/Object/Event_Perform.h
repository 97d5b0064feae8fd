#pragma once
// Event dispatch: running one object's handler for (type, subtype) on an
// instance with the current-event state set, the entry points every event
// source uses, and the display names of events.
#include <cstdint>

class CEvent;
class CInstance;
class ZZObjectBase;

// Handlers nest at most this deep; a deeper dispatch reports and runs nothing.
constexpr int32_t EVENT_MAX_NESTING = 32;

// The running handler's owner object, type and subtype (`event_object`,
// `event_type`, `event_number`); outside any handler the values the
// outermost dispatch restored.
extern int32_t Current_Event_Object;
extern int32_t Current_Event_Type;
extern int32_t Current_Event_Number;
// 0 when no handler runs.
extern int32_t Event_NestingDepth;

// Sets the current event for a handler run outside the dispatch above (a
// layer's script or effect event) and restores the one before it on leaving.
class CurrentEventScope {
public:
    CurrentEventScope(int32_t object, int32_t type, int32_t number)
        : m_object(Current_Event_Object), m_type(Current_Event_Type), m_number(Current_Event_Number) {
        Current_Event_Object = object;
        Current_Event_Type = type;
        Current_Event_Number = number;
    }
    ~CurrentEventScope() {
        Current_Event_Object = m_object;
        Current_Event_Type = m_type;
        Current_Event_Number = m_number;
    }
    CurrentEventScope(const CurrentEventScope&) = delete;
    CurrentEventScope& operator=(const CurrentEventScope&) = delete;

private:
    int32_t m_object, m_type, m_number;
};

// Runs the handler of object `objectIndex` for (type, subtype) on self:
// no delivery rules, script exceptions pass through.
void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// Self's own object's handler, after the delivery rules; a script exception
// escaping the handler goes to the unhandled-exception report.
void Perform_Event(CInstance* self, CInstance* other, int32_t type, int32_t subtype);
// As Perform_Event(instance, instance, type, subtype) for a caller that
// knows `instance` is an instance (destroying one): the answer for an object
// without the handler reads only the line of the record that holds its
// flags and object, which destroying it reads anyway.
void Perform_InstanceEvent(CInstance* instance, int32_t type, int32_t subtype);
// A given object's handler after the delivery rules; exceptions pass through.
void Perform_Event_Object(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// Every instance of the current room's active list, each its own other.
void Perform_Event_All(int32_t type, int32_t subtype);

// Runs moment `moment` of timeline `timeline` on self as the current event
// (object: the timeline, type: the moment pseudo-type, number: its step).
// Nothing while a room change is pending, or for a missing timeline or
// moment. Script exceptions pass through.
void TimeLine_ExecuteMoment(CInstance* self, CInstance* other, int32_t timeline, int32_t moment);

// Whether (type) may be delivered to self while a room change is pending.
bool Event_DeliverableWhilePending(const CInstance* self, int32_t type);
// The report of a dispatch past EVENT_MAX_NESTING, which runs nothing.
[[gnu::cold]] void Event_ReportTooDeep();

// Texts for error reports, in shared buffers valid until the next call.
const char* Event_GetDisplayName(int32_t type, int32_t subtype);
const char* Event_GetKeyName(int32_t code);
const char* Event_GetMouseName(int32_t subtype);
const char* Event_GetOtherName(int32_t subtype);
const char* Event_GetAsyncName(int32_t subtype);
// "Begin", "End" or "" for step subtypes.
const char* Event_GetStepName(int32_t subtype);
