// Global built-in variables of the current room and its views. Rooms are not
// loaded yet (no current room): the room and view getters read -1, except
// room_caption ("") and view_camera (0), and their setters change nothing.
#include <initializer_list>

#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Instance/CInstance.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_BuiltInSupport.h"
#include "Files/Variable/Variable_GlobalGroups.h"
#include "Files/Variable/Variable_GlobalStatePending.h"

using namespace builtin_var;

namespace {

// The active instances of the room, oldest first.
int32_t ActiveCount() {
    int32_t n = 0;
    for (CInstance* i = (Run_Room != nullptr ? Run_Room->m_Active.m_pFirst : nullptr); i != nullptr; i = i->i_next)
        if (Instance_FlagsActive(i->m_Instflags)) ++n;
    return n;
}

bool GV_InstanceCount(CInstance*, int32_t, RValue* out) { return Real(out, ActiveCount()); }
bool GV_InstanceId(CInstance*, int32_t index, RValue* out) {
    int32_t n = 0;
    for (CInstance* i = (Run_Room != nullptr ? Run_Room->m_Active.m_pFirst : nullptr); i != nullptr; i = i->i_next) {
        if (!Instance_FlagsActive(i->m_Instflags)) continue;
        if (n++ == index) return Real(out, i->i_id);
    }
    return Real(out, -4);
}

bool NoRoom(CInstance*, int32_t, RValue* out) { return Real(out, -1); }
bool Ignored(CInstance*, int32_t, RValue*) { return true; }
bool GV_RoomCaption(CInstance*, int32_t, RValue* out) { return Text(out, ""); }

bool GV_RoomSpeed(CInstance*, int32_t, RValue* out) { return Real(out, g_GlobalRuntime.roomSpeed); }
bool SV_RoomSpeed(CInstance*, int32_t, RValue* value) {
    double speed = Number(value);
    if (Rounded(speed) <= 0) {
        RuntimeError_Report("Trying to set the room speed to a value <= 0.");
        return false;
    }
    g_GlobalRuntime.roomSpeed = speed;
    return true;
}

bool GV_ViewCurrent(CInstance*, int32_t, RValue* out) { return Real(out, g_GlobalRuntime.viewCurrent); }
bool GV_ViewCamera(CInstance*, int32_t, RValue* out) { return Real(out, 0); }
bool GV_ViewSurface(CInstance*, int32_t, RValue* out) { return Ref(out, REFKIND_SURFACE, -1); }

}  // namespace

void Variable_RegisterRoomGlobals() {
    Variable_BuiltIn_Register("instance_count", GV_InstanceCount, nullptr);
    Variable_BuiltIn_Register("instance_id", GV_InstanceId, nullptr);
    Variable_BuiltIn_Register("room_width", NoRoom, Ignored);
    Variable_BuiltIn_Register("room_height", NoRoom, Ignored);
    Variable_BuiltIn_Register("room_caption", GV_RoomCaption, Ignored);
    Variable_BuiltIn_Register("room_speed", GV_RoomSpeed, SV_RoomSpeed);
    Variable_BuiltIn_Register("room_persistent", NoRoom, Ignored);
    Variable_BuiltIn_Register("view_enabled", NoRoom, Ignored);
    Variable_BuiltIn_Register("view_current", GV_ViewCurrent, nullptr);
    for (const char* name : {"view_visible", "view_xview", "view_yview", "view_wview", "view_hview", "view_xport",
                             "view_yport", "view_wport", "view_hport", "view_angle", "view_hborder", "view_vborder",
                             "view_hspeed", "view_vspeed", "view_object"})
        Variable_BuiltIn_Register(name, NoRoom, Ignored);
    Variable_BuiltIn_Register("view_surface_id", GV_ViewSurface, Ignored);
    Variable_BuiltIn_Register("view_camera", GV_ViewCamera, Ignored);
}
