// The event built-ins. They add no dispatch of their own: they read the
// current-event state and hand the work to the dispatch entry points, or
// queue an async event for the next async pass.
#include "Files/Function/Function_Event.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Networking/Networking.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"

namespace {

// The parent of the object that defined the running handler, for the same event.
void F_EventInherited(RValue&, CInstance* self, CInstance* other, int, RValue*) {
    CObject* owner = ObjectMap_Find(Current_Event_Object);
    if (owner == nullptr) {
        RuntimeError_Report("Attempt to dispatch event on non-instance object");
        return;
    }
    Perform_Event_Object(self, other, owner->m_ParentIndex, Current_Event_Type, Current_Event_Number);
}

void F_EventPerform(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    int32_t type = Arg_GetInt32(args, 0);
    int32_t subtype = Arg_GetInt32(args, 1);
    Perform_Event(self, other, type, subtype);
}

// Nothing runs now: the map reaches the handlers as async_load in the next
// async pass and is destroyed after it.
void F_EventPerformAsync(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    int32_t kind = Arg_GetInt32(args, 0);
    int32_t map = Arg_GetInt32(args, 1);
    Async_PostEvent(map, kind);
}

void F_EventUser(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    Perform_Event(self, other, EVENT_OTHER, EVENT_OTHER_USER0 + Arg_GetInt32(args, 0));
}

void F_EventPerformObject(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 3)) return;
    int32_t object = Arg_GetInt32(args, 0);
    int32_t type = Arg_GetInt32(args, 1);
    int32_t subtype = Arg_GetInt32(args, 2);
    Perform_Event_Object(self, other, object, type, subtype);
}

constexpr BuiltinTableEntry kEventBuiltins[] = {
    {"event_inherited", F_EventInherited, 0},
    {"event_perform", F_EventPerform, 2},
    {"event_perform_async", F_EventPerformAsync, 2},
    {"event_user", F_EventUser, 1},
    {"event_perform_object", F_EventPerformObject, 3},
};

} // namespace

void Function_Event_Register() { Builtin_RegisterTable(kEventBuiltins); }
