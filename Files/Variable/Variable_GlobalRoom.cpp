// Global built-in variables of the current room and its views. Without a
// current room the room and view getters read -1, except room_caption ("")
// and view_camera (0), and their setters change nothing. Views are settings
// only until rendering exists.

#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Instance/CInstance.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_BuiltInSupport.h"
#include "Files/Variable/Variable_GlobalGroups.h"
#include "Platform/MemoryManager.h"

using namespace builtin_var;

namespace {

// The active instances of the room, oldest first.
int32_t ActiveCount() {
    int32_t n = 0;
    // With no room the list is empty and the count is 0, not the -1 that the room's own variables
    // give.
    CInstance* first = Run_Room != nullptr ? Run_Room->m_Active.m_pFirst : nullptr;
    // The list can also hold instances whose flags say they are not active, so its length is not
    // the answer. Every read walks the whole list.
    for (CInstance* i = first; i != nullptr; i = i->i_next)
        if (Instance_FlagsActive(i->m_Instflags)) ++n;
    return n;
}

bool GV_InstanceCount(CInstance*, int32_t, RValue* out) { return Real(out, ActiveCount()); }
// The index counts active instances only: with an active, an inactive and another active instance
// in the list, index 1 gives the third. The walk starts afresh for each read, so the same index
// can name another instance once one is created or deactivated.
bool GV_InstanceId(CInstance*, int32_t index, RValue* out) {
    int32_t n = 0;
    CInstance* first = Run_Room != nullptr ? Run_Room->m_Active.m_pFirst : nullptr;
    for (CInstance* i = first; i != nullptr; i = i->i_next) {
        if (!Instance_FlagsActive(i->m_Instflags)) continue;
        // The comparison uses n before it is raised, so the first active instance answers to 0. A
        // negative index matches nothing and falls through to the end.
        if (n++ == index) return Real(out, i->i_id);
    }
    // Past the last instance the script gets the "noone" id and no error.
    return Real(out, vm::SCOPE_NOONE);
}

// Null when no room is current, so callers test it before each use.
CRoom* Room() { return Run_Room; }

// A view variable's array index picks the view; any other index, a plain
// read included, picks view 0.
RoomView* View(int32_t index) {
    if (Run_Room == nullptr) return nullptr;
    // Never out of bounds: with index 2 the third view is picked, while -1 or kRoomViewCount gives
    // view 0. Null is returned for a missing room only, which is the one case callers need to
    // handle.
    return &Run_Room->m_views[index >= 0 && index < kRoomViewCount ? index : 0];
}

bool GV_RoomWidth(CInstance*, int32_t, RValue* out) { return Real(out, Room() ? Room()->m_width : -1); }
bool SV_RoomWidth(CInstance*, int32_t, RValue* value) {
    if (Room()) Room()->m_width = RoundedInt(value);
    return true;
}
bool GV_RoomHeight(CInstance*, int32_t, RValue* out) { return Real(out, Room() ? Room()->m_height : -1); }
bool SV_RoomHeight(CInstance*, int32_t, RValue* value) {
    if (Room()) Room()->m_height = RoundedInt(value);
    return true;
}
bool GV_RoomCaption(CInstance*, int32_t, RValue* out) {
    return Text(out, Room() && Room()->m_caption ? Room()->m_caption : "");
}
bool SV_RoomCaption(CInstance*, int32_t, RValue* value) {
    if (Room() == nullptr) return true;
    // The room owns its caption text, so the old one is freed before it is replaced. Writing the
    // caption back to itself works, because the getter gave the script a copy and not this buffer.
    MemoryManager::Free(Room()->m_caption);
    // Cleared at once, since the next line may return early and would otherwise leave the room
    // pointing at freed memory.
    Room()->m_caption = nullptr;
    // The mask drops any bits kept beside the kind. A value that is not a string clears the
    // caption, where the score captions would keep the old one.
    if ((value->kind & KIND_MASK) != KIND_STRING) return true;
    Room()->m_caption = MemoryManager_StrDup(SharedString_Text(value->str));
    return true;
}
// The flag reads as 0 or 1, so -1 stands apart as the answer without a room.
bool GV_RoomPersistent(CInstance*, int32_t, RValue* out) { return Real(out, Room() ? Room()->m_persistent : -1); }
bool SV_RoomPersistent(CInstance*, int32_t, RValue* value) {
    if (Room()) Room()->m_persistent = FlagBySign(value);
    return true;
}

// The speed belongs to the frame timer and not to the room, so it can be read and set with no
// current room too.
bool GV_RoomSpeed(CInstance*, int32_t, RValue* out) { return Real(out, FrameTimer::GetFPS()); }
bool SV_RoomSpeed(CInstance*, int32_t, RValue* value) {
    double speed = Number(value);
    // The test uses the rounded speed but the timer is given the unrounded one: 0.2 rounds to 0
    // and is refused, while 0.7 rounds to 1 and is passed on as 0.7. A refused speed leaves the
    // timer alone.
    if (Rounded(speed) <= 0) {
        RuntimeError_Report("Trying to set the room speed to a value <= 0.");
        return false;
    }
    FrameTimer::SetFPS(speed);
    return true;
}

bool GV_ViewEnabled(CInstance*, int32_t, RValue* out) { return Real(out, Room() ? Room()->m_viewsEnabled : -1); }
bool SV_ViewEnabled(CInstance*, int32_t, RValue* value) {
    if (Room()) Room()->m_viewsEnabled = FlagBySign(value);
    return true;
}
// Taken from the graphics code, so it needs no room and ignores an index.
bool GV_ViewCurrent(CInstance*, int32_t, RValue* out) { return Real(out, Graphics_ViewCurrent); }

// One view field: how it reads and how a value is stored.
template <typename T, T RoomView::*Field>
bool GetView(CInstance*, int32_t index, RValue* out) {
    RoomView* view = View(index);
    // One body serves bool, int32_t and float fields, since each converts to double; a bool reads
    // as 0 or 1.
    return Real(out, view ? static_cast<double>(view->*Field) : -1);
}
template <float RoomView::*Field>
bool SetViewFloat(CInstance*, int32_t index, RValue* value) {
    // The result of View is tested in the condition itself, so without a room the write is dropped
    // and still counts as done.
    if (RoomView* view = View(index)) view->*Field = Float(value);
    return true;
}
template <int32_t RoomView::*Field>
bool SetViewRounded(CInstance*, int32_t index, RValue* value) {
    // For whole-number fields such as ports, borders and ids: the value is rounded before it is
    // stored, so the field never sees a fraction cut off by a plain cast.
    if (RoomView* view = View(index)) view->*Field = RoundedInt(value);
    return true;
}
bool SV_ViewVisible(CInstance*, int32_t index, RValue* value) {
    if (RoomView* view = View(index)) view->visible = FlagBySign(value);
    return true;
}
bool GV_ViewSurface(CInstance*, int32_t index, RValue* out) {
    RoomView* view = View(index);
    // Has its own getter because a surface is given as a typed reference, with -1 for none. The
    // setter can stay the common one, which stores the number.
    return Ref(out, REFKIND_SURFACE, view ? view->surfaceId : -1);
}
bool GV_ViewCamera(CInstance*, int32_t index, RValue* out) {
    RoomView* view = View(index);
    // Has its own getter only for the case without a room, which gives 0 where GetView would give
    // -1.
    return Real(out, view ? view->cameraId : 0);
}

}  // namespace

// The type given to GetView must be the declared type of the field, or the template does not
// compile. Float fields pair with SetViewFloat and whole-number ones with SetViewRounded, while
// visible is a flag and has a setter of its own.
void Variable_RegisterRoomGlobals() {
    Variable_BuiltIn_Register("instance_count", GV_InstanceCount, nullptr);
    Variable_BuiltIn_Register("instance_id", GV_InstanceId, nullptr);
    Variable_BuiltIn_Register("room_width", GV_RoomWidth, SV_RoomWidth);
    Variable_BuiltIn_Register("room_height", GV_RoomHeight, SV_RoomHeight);
    Variable_BuiltIn_Register("room_caption", GV_RoomCaption, SV_RoomCaption);
    Variable_BuiltIn_Register("room_speed", GV_RoomSpeed, SV_RoomSpeed);
    Variable_BuiltIn_Register("room_persistent", GV_RoomPersistent, SV_RoomPersistent);
    Variable_BuiltIn_Register("view_enabled", GV_ViewEnabled, SV_ViewEnabled);
    Variable_BuiltIn_Register("view_current", GV_ViewCurrent, nullptr);
    Variable_BuiltIn_Register("view_visible", GetView<bool, &RoomView::visible>, SV_ViewVisible);
    Variable_BuiltIn_Register("view_xview", GetView<float, &RoomView::viewX>, SetViewFloat<&RoomView::viewX>);
    Variable_BuiltIn_Register("view_yview", GetView<float, &RoomView::viewY>, SetViewFloat<&RoomView::viewY>);
    Variable_BuiltIn_Register("view_wview", GetView<float, &RoomView::viewW>, SetViewFloat<&RoomView::viewW>);
    Variable_BuiltIn_Register("view_hview", GetView<float, &RoomView::viewH>, SetViewFloat<&RoomView::viewH>);
    Variable_BuiltIn_Register("view_xport", GetView<int32_t, &RoomView::portX>, SetViewRounded<&RoomView::portX>);
    Variable_BuiltIn_Register("view_yport", GetView<int32_t, &RoomView::portY>, SetViewRounded<&RoomView::portY>);
    Variable_BuiltIn_Register("view_wport", GetView<int32_t, &RoomView::portW>, SetViewRounded<&RoomView::portW>);
    Variable_BuiltIn_Register("view_hport", GetView<int32_t, &RoomView::portH>, SetViewRounded<&RoomView::portH>);
    Variable_BuiltIn_Register("view_angle", GetView<float, &RoomView::angle>, SetViewFloat<&RoomView::angle>);
    Variable_BuiltIn_Register("view_hborder", GetView<int32_t, &RoomView::borderH>, SetViewRounded<&RoomView::borderH>);
    Variable_BuiltIn_Register("view_vborder", GetView<int32_t, &RoomView::borderV>, SetViewRounded<&RoomView::borderV>);
    Variable_BuiltIn_Register("view_hspeed", GetView<int32_t, &RoomView::speedH>, SetViewRounded<&RoomView::speedH>);
    Variable_BuiltIn_Register("view_vspeed", GetView<int32_t, &RoomView::speedV>, SetViewRounded<&RoomView::speedV>);
    Variable_BuiltIn_Register("view_object", GetView<int32_t, &RoomView::objectFollowed>,
                              SetViewRounded<&RoomView::objectFollowed>);
    Variable_BuiltIn_Register("view_surface_id", GV_ViewSurface, SetViewRounded<&RoomView::surfaceId>);
    Variable_BuiltIn_Register("view_camera", GV_ViewCamera, SetViewRounded<&RoomView::cameraId>);
}
