// Running one timeline moment: its event's code, or its script, with the
// current-event values naming the timeline and the moment's step. The
// timeline may be edited by the moment's own code; the moment is therefore
// looked up afresh for every run, and an event it removes is deleted only
// once the moment has returned.
#include <cstdint>

#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Object_Class.h"
#include "Files/Run/Run.h"
#include "Files/Script/Script_Main.h"
#include "Files/TimeLine/TimeLine.h"

namespace {

// Puts the current-event values back and closes the moment, also when a
// script exception leaves it.
struct MomentScope {
    int32_t object = Current_Event_Object;
    int32_t type = Current_Event_Type;
    int32_t number = Current_Event_Number;
    MomentScope() { TimeLine_BeginMoment(); }
    ~MomentScope() {
        Current_Event_Object = object;
        Current_Event_Type = type;
        Current_Event_Number = number;
        TimeLine_EndMoment();
    }
};

// A moment's script: a function id when 100000 or more, else a script
// index. Anything that names no script (a negative number would otherwise
// reach the built-in table) runs nothing.
void RunMomentScript(int32_t script, CInstance* self, CInstance* other) {
    const int64_t id = script >= FUNCTION_ID_SCRIPT_BASE ? script : int64_t{script} + FUNCTION_ID_SCRIPT_BASE;
    if (id < FUNCTION_ID_SCRIPT_BASE || id > INT32_MAX || !Script_Exists(static_cast<int32_t>(id))) return;
    RValue result;
    RValue_InitUndefined(&result);
    struct Release {
        RValue* value;
        ~Release() { RValue_Free(value); }
    } release{&result};
    Script_Run(static_cast<int32_t>(id), self, other, 0, &result, nullptr);
}

}  // namespace

void TimeLine_ExecuteMoment(CInstance* self, CInstance* other, int32_t timeline, int32_t moment) {
    if (PendingRoom != PENDING_ROOM_NONE) return;
    const CTimeLine* line = TimeLine_Get(timeline);
    const TimeLineMoment* entry = line != nullptr ? line->GetMoment(moment) : nullptr;
    if (entry == nullptr) return;
    MomentScope scope;
    Current_Event_Object = timeline;
    Current_Event_Type = EVENT_TIMELINE_MOMENT;
    Current_Event_Number = entry->step;
    if (entry->hasScript) RunMomentScript(entry->script, self, other);
    else if (entry->event != nullptr) entry->event->Execute(self, other);
}
