// Mouse positions in GUI coordinates and in raw window pixels, and where the
// application surface is drawn in the window.
#include <cmath>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Function/Function_Platform.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/View.h"
#include "Files/Graphics/WindowToGUI.h"
#include "Files/IO/IO.h"
#include "Files/IO/InputMapping.h"

namespace {

using Args = RValue*;

// Reads a device's raw mouse position and, for the GUI queries, converts it with the
// Display_WindowToGUI functions and rounds it down; the raw queries return it unconverted. This
// check guards the GUI pair and accepts 0 up to INPUT_DEVICE_COUNT - 1.
bool IsDevice(int32_t device) { return device >= 0 && device < INPUT_DEVICE_COUNT; }

void F_ApplicationGetPosition(RValue& result, CInstance*, CInstance*, int, Args) {
    const AppSurfaceRect r = GR_GetAppSurfaceDrawRect();
    // The script indexes this array, so the order left, top, right, bottom is fixed.
    const double corners[4] = {r.x1, r.y1, r.x2, r.y2};
    CreateRealArray(&result, 4, corners);
}

// Another device number leaves the result as the call preset it.
void F_DeviceMouseXToGUI(RValue& result, CInstance*, CInstance*, int, Args a) {
    const int32_t device = Arg_GetInt32(a, 0);
    if (!IsDevice(device)) return;
    // Both coordinates are read although one is returned, because each conversion takes the full
    // point.
    const auto x = static_cast<float>(Device_GetMouseRawX(device)), y = static_cast<float>(Device_GetMouseRawY(device));
    // floor rounds towards negative infinity, so -0.5 gives -1 where a cast to int would give 0.
    RValue_InitReal(&result, std::floor(Display_WindowToGUIX(x, y)));
}

void F_DeviceMouseYToGUI(RValue& result, CInstance*, CInstance*, int, Args a) {
    const int32_t device = Arg_GetInt32(a, 0);
    if (!IsDevice(device)) return;
    const auto x = static_cast<float>(Device_GetMouseRawX(device)), y = static_cast<float>(Device_GetMouseRawY(device));
    RValue_InitReal(&result, std::floor(Display_WindowToGUIY(x, y)));
}

void F_DeviceMouseRawX(RValue& result, CInstance*, CInstance*, int, Args a) {
    RValue_InitReal(&result, Device_GetMouseRawX(Arg_GetInt32(a, 0)));
}

void F_DeviceMouseRawY(RValue& result, CInstance*, CInstance*, int, Args a) {
    RValue_InitReal(&result, Device_GetMouseRawY(Arg_GetInt32(a, 0)));
}

// Each function reads args[0] without testing argc, so the counts here must stay in step with
// them.
constexpr BuiltinTableEntry DEVICE_GUI_BUILTINS[] = {
    {"application_get_position", F_ApplicationGetPosition, 0},
    {"device_mouse_x_to_gui", F_DeviceMouseXToGUI, 1},
    {"device_mouse_y_to_gui", F_DeviceMouseYToGUI, 1},
    {"device_mouse_raw_x", F_DeviceMouseRawX, 1},
    {"device_mouse_raw_y", F_DeviceMouseRawY, 1},
};

}  // namespace

void DeviceGUI_RegisterBuiltins() { Builtin_RegisterTable(DEVICE_GUI_BUILTINS); }
