// Global built-in variables of time, the running event, errors and drawing:
// frame rates, the clock and the date, the event being run, the last runtime
// error, the application surface, the font page size and the main audio bus.
#include <ctime>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Run/Run.h"
#include "Files/Sound/AudioBusStruct.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Support/Linux/Timing.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_BuiltInSupport.h"
#include "Files/Variable/Variable_GlobalGroups.h"

using namespace builtin_var;

namespace {

// The getters of this group leave the instance and the array index unnamed because these values
// exist once for the whole game, so an index on the name changes nothing.
bool GV_Fps(CInstance*, int32_t, RValue* out) { return Real(out, Run_FramesPerSecond); }
bool GV_FpsReal(CInstance*, int32_t, RValue* out) { return Real(out, DebugOverlay_FpsReal()); }
// The cast is applied after the division, so if the clock counts in integers the remainder is
// dropped first: 1999 reads as 1, not 1.999. Moving the cast inside would give scripts fractions.
bool GV_CurrentTime(CInstance*, int32_t, RValue* out) { return Real(out, static_cast<double>(Timing_Time() / 1000)); }

// The date and time now, local or UTC as the dates' timezone setting says.
std::tm Now() { return Date_GetCurrentTm(); }
// tm_year counts from 1900, so 124 reads as 2024. Each date getter asks for the time anew, so two
// reads in a row can fall on either side of a second, or of midnight.
bool GV_Year(CInstance*, int32_t, RValue* out) { return Real(out, Now().tm_year + 1900); }
// tm_mon runs from 0 to 11, so one is added and January reads as 1.
bool GV_Month(CInstance*, int32_t, RValue* out) { return Real(out, Now().tm_mon + 1); }
bool GV_Day(CInstance*, int32_t, RValue* out) { return Real(out, Now().tm_mday); }
// Passed on without an offset, unlike the month: 0 is Sunday and 6 is Saturday.
bool GV_Weekday(CInstance*, int32_t, RValue* out) { return Real(out, Now().tm_wday); }
bool GV_Hour(CInstance*, int32_t, RValue* out) { return Real(out, Now().tm_hour); }
bool GV_Minute(CInstance*, int32_t, RValue* out) { return Real(out, Now().tm_min); }
bool GV_Second(CInstance*, int32_t, RValue* out) { return Real(out, Now().tm_sec); }

// The event getters read the live globals of the event code, so the answer is that of the moment
// of the read, and an event started from within another can change it.
bool GV_EventType(CInstance*, int32_t, RValue* out) { return Real(out, Current_Event_Type); }
bool GV_EventNumber(CInstance*, int32_t, RValue* out) { return Real(out, Current_Event_Number); }
bool GV_EventObject(CInstance*, int32_t, RValue* out) { return Real(out, Current_Event_Object); }
bool GV_EventAction(CInstance*, int32_t, RValue* out) { return Real(out, Run_EventAction); }

bool GV_ErrorOccurred(CInstance*, int32_t, RValue* out) { return Real(out, Error_Occurred() ? 1 : 0); }
bool SV_ErrorOccurred(CInstance*, int32_t, RValue* value) {
    // The flag is set from 0.5 upwards: 0.5 and 1 set it, while 0.4, 0 and negative numbers clear
    // it.
    Error_SetOccurred(Number(value) >= 0.5);
    return true;
}
bool GV_ErrorLast(CInstance*, int32_t, RValue* out) { return Text(out, SharedString_Text(Error_LastText())); }
bool SV_ErrorLast(CInstance*, int32_t, RValue* value) {
    // Any other kind of value leaves the last text as it was. The write still returns true, so the
    // script is not stopped for it.
    if (RValue_IsString(value)) Error_SetLastText(SharedString_Text(value->str));
    return true;
}

bool GV_ApplicationSurface(CInstance*, int32_t, RValue* out) {
    // A reference that carries its kind, not a bare number, so the reader can tell a surface id
    // from a room or other id with the same number.
    return Ref(out, REFKIND_SURFACE, Graphics_ApplicationSurface);
}
bool GV_FontPageSize(CInstance*, int32_t, RValue* out) {
    // Stored as a 64-bit integer, where most getters of this group give a real.
    RValue_InitInt64(out, Font_TexturePageSize);
    return true;
}
bool SV_FontPageSize(CInstance*, int32_t, RValue* value) {
    // Arg_GetInt32 reads from a list of arguments by position. The single value is passed as a
    // list of one, hence position 0.
    Font_TexturePageSize = Arg_GetInt32(value, 0);
    return true;
}
// No audio system yet: there is no main bus object.
// No struct while audio is off (the audio layer never started).
bool GV_AudioBusMain(CInstance*, int32_t, RValue* out) {
    AudioBusStruct* bus = Audio_GetMainBusStruct();
    if (!bus) return Undefined(out);
    // The value is filled in by hand and all three fields are needed: the pointer, cleared flags,
    // and the kind that tells readers to use the pointer. The struct is not copied, so the script
    // works on the main bus itself.
    out->obj = bus;
    out->flags = 0;
    out->kind = KIND_OBJECT;
    return true;
}

}  // namespace

// A null setter marks a name for which scripts have no write handler; only error_occurred,
// error_last and font_texture_page_size have one here. The entries follow the table's order, so a
// new one has to go in at its place and not simply at the end.
void Variable_RegisterClockGlobals() {
    Variable_BuiltIn_Register("fps", GV_Fps, nullptr);
    Variable_BuiltIn_Register("fps_real", GV_FpsReal, nullptr);
    Variable_BuiltIn_Register("current_time", GV_CurrentTime, nullptr);
    Variable_BuiltIn_Register("current_year", GV_Year, nullptr);
    Variable_BuiltIn_Register("current_month", GV_Month, nullptr);
    Variable_BuiltIn_Register("current_day", GV_Day, nullptr);
    Variable_BuiltIn_Register("current_weekday", GV_Weekday, nullptr);
    Variable_BuiltIn_Register("current_hour", GV_Hour, nullptr);
    Variable_BuiltIn_Register("current_minute", GV_Minute, nullptr);
    Variable_BuiltIn_Register("current_second", GV_Second, nullptr);
    Variable_BuiltIn_Register("event_type", GV_EventType, nullptr);
    Variable_BuiltIn_Register("event_number", GV_EventNumber, nullptr);
    Variable_BuiltIn_Register("event_object", GV_EventObject, nullptr);
    Variable_BuiltIn_Register("event_action", GV_EventAction, nullptr);
    Variable_BuiltIn_Register("error_occurred", GV_ErrorOccurred, SV_ErrorOccurred);
    Variable_BuiltIn_Register("error_last", GV_ErrorLast, SV_ErrorLast);
    Variable_BuiltIn_Register("application_surface", GV_ApplicationSurface, nullptr);
    Variable_BuiltIn_Register("font_texture_page_size", GV_FontPageSize, SV_FontPageSize);
    Variable_BuiltIn_Register("audio_bus_main", GV_AudioBusMain, nullptr);
}
