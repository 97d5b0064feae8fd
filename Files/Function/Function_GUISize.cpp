// The size of the GUI layer's coordinate space: fixed, or following the
// window (maximised) at a scale and from an offset. A change made while the
// GUI pass draws applies to the rest of that pass at once.
#include <cmath>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Files/Room/RoomDraw.h"

namespace {

using Args = RValue*;

void ApplyNowWhileDrawingGUI() {
    if (Room_DrawingGUI) Room_ApplyGUIView();
}

void F_DisplaySetGUISize(RValue& result, CInstance*, CInstance*, int, Args a) {
    Room_GUIWidth = Arg_GetInt32(a, 0);
    Room_GUIHeight = Arg_GetInt32(a, 1);
    Room_GUIMaximised = false;
    Room_GUIOffsetX = Room_GUIOffsetY = ROOM_GUI_NO_OFFSET;
    Room_GUIScaleX = Room_GUIScaleY = 1;
    ApplyNowWhileDrawingGUI();
    RValue_InitReal(&result, 0);
}

// (xscale, yscale, xoffset, yoffset): two arguments both -1 keep scale 1;
// any other count sets as many of the four as are given.
void F_DisplaySetGUIMaximise(RValue&, CInstance*, CInstance*, int argc, Args a) {
    Room_GUIMaximised = true;
    Room_GUIOffsetX = Room_GUIOffsetY = ROOM_GUI_NO_OFFSET;
    Room_GUIScaleX = Room_GUIScaleY = 1;
    Room_GUIWidth = Room_GUIHeight = -1;
    if (argc == 2) {
        const float x = Arg_GetFloat(a, 0), y = Arg_GetFloat(a, 1);
        if (x != -1.0f || y != -1.0f) Room_GUIScaleX = x, Room_GUIScaleY = y;
    } else {
        Room_GUIScaleX = Arg_GetFloat(a, 0);
        if (argc > 1) Room_GUIScaleY = Arg_GetFloat(a, 1);
        if (argc > 2) Room_GUIOffsetX = Arg_GetFloat(a, 2);
        if (argc > 3) Room_GUIOffsetY = Arg_GetFloat(a, 3);
    }
    ApplyNowWhileDrawingGUI();
}

// The GUI extent along one axis: the set size; else, maximised, the
// window's; else the application surface's, or the window's without one.
// Divided by the scale (1 in place of 0) and truncated.
double GUIExtent(int32_t set, int32_t windowSize, int32_t surfaceSize, float scale) {
    int32_t size = set;
    if (size < 0) {
        const bool surface = !Room_GUIMaximised && GR_Surface_Exists(Graphics_ApplicationSurface);
        size = surface ? surfaceSize : windowSize;
    }
    return std::trunc(static_cast<float>(size) / (scale == 0 ? 1.0f : scale));
}

void F_DisplayGetGUIWidth(RValue& result, CInstance*, CInstance*, int, Args) {
    int32_t w = 0, h = 0;
    Room_ScreenSize(&w, &h);
    RValue_InitReal(&result, GUIExtent(Room_GUIWidth, w, GR_Surface_GetWidth(Graphics_ApplicationSurface),
                                       Room_GUIScaleX));
}

void F_DisplayGetGUIHeight(RValue& result, CInstance*, CInstance*, int, Args) {
    int32_t w = 0, h = 0;
    Room_ScreenSize(&w, &h);
    RValue_InitReal(&result, GUIExtent(Room_GUIHeight, h, GR_Surface_GetHeight(Graphics_ApplicationSurface),
                                       Room_GUIScaleY));
}

constexpr BuiltinTableEntry GUI_SIZE_BUILTINS[] = {
    {"display_set_gui_size", F_DisplaySetGUISize, 2},
    {"display_set_gui_maximise", F_DisplaySetGUIMaximise, 2},
    {"display_set_gui_maximize", F_DisplaySetGUIMaximise, 2},
    {"display_get_gui_width", F_DisplayGetGUIWidth, 0},
    {"display_get_gui_height", F_DisplayGetGUIHeight, 0},
};

}  // namespace

void GUISize_RegisterBuiltins() { Builtin_RegisterTable(GUI_SIZE_BUILTINS); }
