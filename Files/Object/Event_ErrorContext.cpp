// Where a runtime error happened, as the error report names it: the running
// event with its display name, the object that defined the handler (or the
// timeline of a running moment), the current room, and the global script
// that runs outside any event.
#include "Files/Code/ErrorContext.h"

#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Script/Script_Main.h"
#include "Files/TimeLine/TimeLine.h"

void Event_GetErrorContext(ErrorEventContext* out) {
    *out = ErrorEventContext{Current_Event_Type,
                             Current_Event_Number,
                             Current_Event_Object,
                             0,
                             Event_GetDisplayName(Current_Event_Type, Current_Event_Number),
                             Object_GetName(Current_Event_Object),
                             Current_Event_Type == EVENT_TIMELINE_MOMENT ? TimeLine_GetName(Current_Event_Object) : "",
                             Room_GetName(Run_RoomIndex),
                             // An event a global script causes is that event's.
                             Current_Event_Object < 0 ? Script_RunningGlobalName() : nullptr};
}
