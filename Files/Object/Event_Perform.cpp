// Event dispatch: the delivery rules while a room change is pending, the
// nesting limit, the current-event state around each handler, and
// delivering one event to every instance of the room.
#include "Files/Object/Event_Perform.h"

#include "Files/Code/Code_Unit.h"
#include "Files/Code/RValue.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Code/ErrorState.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/InstanceEvents.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"

int32_t Current_Event_Object = -1;
int32_t Current_Event_Type = 0;
int32_t Current_Event_Number = 0;
int32_t Event_NestingDepth = 0;

namespace {

constexpr char kNonInstance[] = "Attempt to dispatch event on non-instance object";

// Keeps the depth and the current-event values balanced when a script
// exception passes through on its way to an outer catch.
struct HandlerScope {
    int32_t object = Current_Event_Object;
    int32_t type = Current_Event_Type;
    int32_t number = Current_Event_Number;
    HandlerScope() { ++Event_NestingDepth; }
    ~HandlerScope() {
        Current_Event_Object = object;
        Current_Event_Type = type;
        Current_Event_Number = number;
        --Event_NestingDepth;
    }
};

bool RoomIsPersistent() { return Run_Room != nullptr && Run_Room->m_persistent; }

// Rules 1 to 4 of delivery; false when nothing is delivered.
bool MayDeliver(CInstance* self, int32_t type) {
    if (!IsInstanceObject(ObjectOf(self))) {
        ErrorHook_Report(kNonInstance);
        return false;
    }
    if (Run_Room == nullptr) return false;
    if (type == EVENT_CLEANUP) return !ErrorRaised;
    return PendingRoom == -1 || Event_DeliverableWhilePending(self, type);
}

} // namespace

void Event_ReportTooDeep() {
    ErrorHook_Report("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
}

bool Event_DeliverableWhilePending(const CInstance* self, int32_t type) {
    switch (type) {
    case EVENT_CREATE:
    case EVENT_DESTROY:
    case EVENT_ALARM:
    case EVENT_OTHER:
    case EVENT_PRECREATE: return (self->m_Instflags & INSTFLAG_PERSISTENT) != 0 || RoomIsPersistent();
    case EVENT_CLEANUP: return true;
    default: return false;
    }
}

namespace {

// Runs the code with `argument_relative` reading false meanwhile and its
// result let go; `run(result)` runs it.
template <typename Run>
[[gnu::always_inline]] inline void ExecuteCode(Run run) {
    bool relative = Code_GetArgumentRelative();
    Code_SetArgumentRelative(0);
    RValue result;
    RValue_InitUndefined(&result);
    struct Restore {
        bool relative;
        RValue* result;
        ~Restore() {
            RValue_Free(result);
            Code_SetArgumentRelative(relative ? 1 : 0);
        }
    } restore{relative, &result};
    run(&result);
}

// Runs a handler found for (type, subtype) under the nesting limit;
// `execute()` runs its code.
template <typename Execute>
[[gnu::always_inline]] inline void RunHandler(CEvent* event, int32_t type, int32_t subtype, Execute execute) {
    bool tooDeep = Event_NestingDepth >= EVENT_MAX_NESTING;
    HandlerScope scope;
    if (tooDeep) {
        Event_ReportTooDeep();
        return;
    }
    Current_Event_Object = event->owner;
    Current_Event_Type = type;
    Current_Event_Number = subtype;
    execute();
}

void RunHandler(CInstance* self, CInstance* other, CEvent* event, int32_t type, int32_t subtype) {
    RunHandler(event, type, subtype, [&] { event->Execute(self, other); });
}

} // namespace

void CEvent::Execute(CInstance* self, CInstance* other) {
    if (code == nullptr) return;
    ExecuteCode([&](RValue* result) { Code_RunAndSucceed(self, other, code, result, 0); });
}

void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    // Most events go to the instance's own object, which it holds already.
    CObject* object = self->i_object;
    if (object == nullptr || object->m_Index != objectIndex) object = ObjectMap_Find(objectIndex);
    if (object == nullptr) return;
    CEvent* event = object->FindEvent(type, subtype);
    if (event == nullptr) return;
    RunHandler(self, other, event, type, subtype);
}

namespace {

// Kept out of line so that the answer for an object without the handler
// saves and restores no registers.
[[gnu::noinline]] void DeliverEvent(CInstance* self, CInstance* other, int32_t type, int32_t subtype) {
    if (!MayDeliver(self, type)) return;
    try {
        PerformEvent(self, other, self->i_objectindex, type, subtype);
    } catch (const ZZQXNException& exception) {
        VM_ReportUnhandledException(exception);
    }
}

} // namespace

void Perform_Event(CInstance* self, CInstance* other, int32_t type, int32_t subtype) {
    // Most objects handle few of the events every instance is sent (create,
    // destroy, clean-up, and the animation end that an instance without a
    // sprite is sent every frame): an instance whose own object has no
    // handler gets nothing whatever the delivery rules say, so it is
    // answered before them.
    if (IsInstanceObject(ObjectOf(self)) && Instance_SurelyLacksEvent(self, type, subtype)) return;
    DeliverEvent(self, other, type, subtype);
}

void Perform_InstanceEvent(CInstance* instance, int32_t type, int32_t subtype) {
    if (Instance_SurelyLacksEvent(instance, type, subtype)) return;
    DeliverEvent(instance, instance, type, subtype);
}

void Perform_Event_Object(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    if (!MayDeliver(self, type)) return;
    PerformEvent(self, other, objectIndex, type, subtype);
}

void Perform_Event_All(int32_t type, int32_t subtype) {
    if (PendingRoom != -1 || Run_Room == nullptr) return;
    for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr;) {
        CInstance* next = instance->i_next;
        if (!IsInstanceObject(ObjectOf(instance))) {
            ErrorHook_Report(kNonInstance);
        } else if ((instance->m_Instflags & INSTFLAG_INACTIVE_MASK) == 0) {
            bool deliver = type == EVENT_CLEANUP ? !ErrorRaised
                                                 : PendingRoom == -1 || Event_DeliverableWhilePending(instance, type);
            if (deliver) PerformEvent(instance, instance, instance->i_objectindex, type, subtype);
        }
        instance = next;
    }
}
