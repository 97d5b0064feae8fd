// View built-ins: they read and write the current room's eight views. A
// view index outside 0..7 means view 0; without a current room the getters
// answer -1 and the setters change nothing.
#include <cmath>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RefKind.h"
#include "Files/Function/Function_Camera.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/View.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"

namespace {

// The view of argument 0 in the current room; null without a room or
// without the arguments the built-in reads.
RoomView* ViewArg(int argc, RValue* args, int needed) {
    if (argc < needed || Run_Room == nullptr) return nullptr;
    const int32_t n = Arg_GetInt32(args, 0);
    return &Run_Room->m_views[n >= 0 && n < kRoomViewCount ? n : 0];
}

int32_t NearestInt(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

void F_ViewGetVisible(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RoomView* view = ViewArg(argc, args, 1);
    RValue_InitReal(&result, view == nullptr ? -1 : (view->visible ? 1 : 0));
}

template <int32_t RoomView::*Field>
void F_ViewGetInt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RoomView* view = ViewArg(argc, args, 1);
    RValue_InitReal(&result, view == nullptr ? -1 : view->*Field);
}

void F_ViewGetCamera(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RoomView* view = ViewArg(argc, args, 1);
    RValue_InitReal(&result, view == nullptr ? 0 : view->cameraId);
}

void F_ViewGetSurfaceId(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RoomView* view = ViewArg(argc, args, 1);
    RValue_InitRef(&result, REFKIND_SURFACE, view == nullptr ? -1 : view->surfaceId);
}

void F_ViewSetVisible(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (RoomView* view = ViewArg(argc, args, 2)) view->visible = NearestInt(Arg_GetReal(args, 1)) > 0;
}

// A port field; the derived view state is recomputed even without a room.
template <int32_t RoomView::*Field>
void F_ViewSetPort(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (RoomView* view = ViewArg(argc, args, 2)) view->*Field = NearestInt(Arg_GetReal(args, 1));
    GR_MarkWorldMatrixDirty();
}

void F_ViewSetCamera(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (RoomView* view = ViewArg(argc, args, 2)) view->cameraId = NearestInt(Arg_GetReal(args, 1));
}

void F_ViewSetSurfaceId(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (RoomView* view = ViewArg(argc, args, 2))
        view->surfaceId = Arg_GetRefValidated(args, 1, REFKIND_SURFACE, nullptr, true, false);
}

constexpr BuiltinTableEntry VIEW_BUILTINS[] = {
    {"view_get_camera", F_ViewGetCamera, 1},
    {"view_get_visible", F_ViewGetVisible, 1},
    {"view_get_xport", F_ViewGetInt<&RoomView::portX>, 1},
    {"view_get_yport", F_ViewGetInt<&RoomView::portY>, 1},
    {"view_get_wport", F_ViewGetInt<&RoomView::portW>, 1},
    {"view_get_hport", F_ViewGetInt<&RoomView::portH>, 1},
    {"view_get_surface_id", F_ViewGetSurfaceId, 1},
    {"view_set_camera", F_ViewSetCamera, 2},
    {"view_set_visible", F_ViewSetVisible, 2},
    {"view_set_xport", F_ViewSetPort<&RoomView::portX>, 2},
    {"view_set_yport", F_ViewSetPort<&RoomView::portY>, 2},
    {"view_set_wport", F_ViewSetPort<&RoomView::portW>, 2},
    {"view_set_hport", F_ViewSetPort<&RoomView::portH>, 2},
    {"view_set_surface_id", F_ViewSetSurfaceId, 2},
};

}  // namespace

void View_RegisterBuiltins() { Builtin_RegisterTable(VIEW_BUILTINS); }
