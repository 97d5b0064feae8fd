// The room built-ins: testing and naming rooms, a definition as a struct,
// changing a definition's size, flags, colour, views and cameras, adding,
// copying and assigning definitions, and the instances a definition places.
// They change definitions only: the room being played keeps its settings.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/Function_ResourceAssets.h"
#include "Files/Function/Function_RoomInfo.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Room/Room.h"

namespace {

// The room argument, its range reported; the definition it names or null.
int32_t RoomIndexArg(RValue* args, int index) {
    // The bound is the room count at the moment of the call, not a stored one. The two closing
    // flags are both false here, while room_exists and room_get_name pass other values, so those
    // two do not go through this helper.
    return Arg_GetRefBounded(args, index, REFKIND_ROOM, Room_Count(), nullptr, false, false);
}
// Reads argument 0 in every case. The result can be null, and each caller tests it before touching
// a field.
CRoom* RoomArg(RValue* args) { return Room_GetDefinition(RoomIndexArg(args, 0)); }

// The view of argument 1 when the room has it.
RoomView* ViewArg(RValue* args) {
    // Both arguments are read before either is tested. A view of -1 or of kRoomViewCount gives
    // null, as does a missing room. Otherwise the pointer leads into the room's own m_views array,
    // so a write through it changes the definition directly.
    CRoom* room = RoomArg(args);
    const int32_t view = Arg_GetInt32(args, 1);
    if (room == nullptr || view < 0 || view >= kRoomViewCount) return nullptr;
    return &room->m_views[view];
}

// The answer comes from Room_Exists and not from the range check alone, and is returned as the
// real 1 or 0.
void F_RoomExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t index = Arg_GetRefBounded(args, 0, REFKIND_ROOM, Room_Count(), nullptr, true, true);
    RValue_InitReal(&result, Room_Exists(index) ? 1 : 0);
}

void F_RoomGetName(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitString(&result, Room_GetName(Arg_GetRefBounded(args, 0, REFKIND_ROOM, Room_Count(), nullptr, true, false)));
}

// Arguments 1 to 5 are optional and switch on the parts in the order of the pointer table. The
// test against argc keeps the loop from reading arguments the script did not pass; those parts
// keep the defaults of RoomInfoParts. With no room, the result is left as it came in.
void F_RoomGetInfo(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CRoom* room = RoomArg(args);
    RoomInfoParts parts;
    bool* const asked[] = {&parts.views, &parts.instances, &parts.layers, &parts.elements, &parts.tileData};
    for (int i = 1; i <= 5 && i < argc; ++i) *asked[i - 1] = Arg_GetBool(args, i);
    // Elements live inside layers and tiles inside elements, so a part is dropped when its
    // container was not asked for. The order matters: with layers false and the other two true,
    // elements becomes false first and then clears tileData as well.
    parts.elements = parts.elements && parts.layers;
    parts.tileData = parts.tileData && parts.elements;
    if (room != nullptr) RoomInfo_Build(&result, room, parts);
}

// One body serves every int32 field: the member pointer is a template argument, so the table below
// picks width or height at compile time. The value argument is not read when the room is missing.
template <int32_t CRoom::*Field>
void F_RoomSetInt(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (CRoom* room = RoomArg(args)) room->*Field = Arg_GetInt32(args, 1);
}

// The same scheme for bool fields, used for persistence and for enabling views.
template <bool CRoom::*Field>
void F_RoomSetFlag(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (CRoom* room = RoomArg(args)) room->*Field = Arg_GetBool(args, 1);
}

// Sets the colour and whether it is shown in one call. The cast keeps the bits of the argument, so
// -1 is stored as 0xFFFFFFFF.
void F_RoomSetBackgroundColour(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CRoom* room = RoomArg(args);
    if (room == nullptr) return;
    room->m_colour = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    room->m_showColour = Arg_GetBool(args, 2);
}

// Changes visibility and the port rectangle only; the view's camera id and its other fields stay
// as they were. Without a valid view, arguments 2 to 6 are not read.
void F_RoomSetViewport(RValue&, CInstance*, CInstance*, int, RValue* args) {
    RoomView* view = ViewArg(args);
    if (view == nullptr) return;
    view->visible = Arg_GetBool(args, 2);
    view->portX = Arg_GetInt32(args, 3);
    view->portY = Arg_GetInt32(args, 4);
    view->portW = Arg_GetInt32(args, 5);
    view->portH = Arg_GetInt32(args, 6);
}

// The script gets an array of five reals whether or not the view exists: visible, x, y, width,
// height. A missing view gives five zeros, the same as a hidden view with an empty port at the
// origin.
void F_RoomGetViewport(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    double values[5] = {0, 0, 0, 0, 0};
    if (const RoomView* view = ViewArg(args)) {
        values[0] = view->visible ? 1 : 0;
        values[1] = view->portX;
        values[2] = view->portY;
        values[3] = view->portW;
        values[4] = view->portH;
    }
    CreateRealArray(&result, 5, values);
}

// -1 stands for a missing view, but a view that itself stores -1 reads the same.
void F_RoomGetCamera(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const RoomView* view = ViewArg(args);
    RValue_InitReal(&result, view != nullptr ? view->cameraId : -1);
}

void F_RoomSetCamera(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (RoomView* view = ViewArg(args)) view->cameraId = Arg_GetInt32(args, 2);
}

void F_RoomAdd(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_InitReal(&result, Room_Add()); }

void F_RoomDuplicate(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Room_Duplicate(RoomIndexArg(args, 0)));
}

// The destination comes first and the source second. Both are resolved before the copy is tried,
// and a failed copy is reported as a runtime error.
void F_RoomAssign(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int32_t destination = RoomIndexArg(args, 0);
    const int32_t source = RoomIndexArg(args, 1);
    if (!Room_Assign(destination, source)) RuntimeError_Report("Error assigning a room.");
}

// The script passes x, y and then the object, while the record call takes the object first. When
// the room is missing the id stays -1, and the result is still a reference of the instance kind.
void F_RoomInstanceAdd(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CRoom* room = RoomArg(args);
    int32_t id = -1;
    if (room != nullptr) {
        const float x = Arg_GetFloat(args, 1);
        const float y = Arg_GetFloat(args, 2);
        id = room->AddInstanceRecord(Arg_GetInt32(args, 3), x, y);
    }
    RValue_InitRef(&result, REFKIND_INSTANCE, id);
}

void F_RoomInstanceClear(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (CRoom* room = RoomArg(args)) room->ClearInstanceRecords();
}

// Both spellings of colour share one routine. The count for room_get_info covers the room alone,
// which is why its routine tests argc before reading further, whereas the others read their
// arguments by fixed position.
constexpr BuiltinTableEntry ROOM_BUILTINS[] = {
    {"room_exists", F_RoomExists, 1},
    {"room_get_name", F_RoomGetName, 1},
    {"room_get_info", F_RoomGetInfo, 1},
    {"room_set_width", F_RoomSetInt<&CRoom::m_width>, 2},
    {"room_set_height", F_RoomSetInt<&CRoom::m_height>, 2},
    {"room_set_persistent", F_RoomSetFlag<&CRoom::m_persistent>, 2},
    {"room_set_background_color", F_RoomSetBackgroundColour, 3},
    {"room_set_background_colour", F_RoomSetBackgroundColour, 3},
    {"room_set_viewport", F_RoomSetViewport, 7},
    {"room_get_viewport", F_RoomGetViewport, 2},
    {"room_set_view_enabled", F_RoomSetFlag<&CRoom::m_viewsEnabled>, 2},
    {"room_add", F_RoomAdd, 0},
    {"room_duplicate", F_RoomDuplicate, 1},
    {"room_assign", F_RoomAssign, 2},
    {"room_instance_add", F_RoomInstanceAdd, 4},
    {"room_instance_clear", F_RoomInstanceClear, 1},
    {"room_get_camera", F_RoomGetCamera, 2},
    {"room_set_camera", F_RoomSetCamera, 3},
};

}  // namespace

// Called from Resource_RegisterBuiltins between the object and the asset lookup registrars.
void RoomAsset_RegisterBuiltins() { Builtin_RegisterTable(ROOM_BUILTINS); }
