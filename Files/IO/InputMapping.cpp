// Window-to-room mapping of input positions through the views, and the
// devices' raw window positions.
#include "Files/IO/InputMapping.h"

#include "Files/Graphics/View.h"
#include "Files/IO/IO.h"
#include "Files/Run/Run.h"

namespace {

// Outside a room there is nothing to map through: the window position stands.
void WindowToRoom(float windowX, float windowY, float* roomX, float* roomY) {
    if (Run_Room == nullptr) {
        *roomX = windowX;
        *roomY = windowY;
        return;
    }
    // GR_Window_ToRoom answers in int32_t, so a room position inside a room is a whole number even
    // for a fractional window position; only the fallback above keeps fractions.
    int32_t rx = 0, ry = 0;
    GR_Window_ToRoom(windowX, windowY, &rx, &ry);
    *roomX = static_cast<float>(rx);
    *roomY = static_cast<float>(ry);
}

}  // namespace

// Both window coordinates are needed for one room axis, because the view that maps a position is
// found from x and y together. The other axis is worked out too and dropped.
float Input_WindowToRoomX(float windowX, float windowY) {
    float x = 0, y = 0;
    WindowToRoom(windowX, windowY, &x, &y);
    return x;
}

float Input_WindowToRoomY(float windowX, float windowY) {
    float x = 0, y = 0;
    WindowToRoom(windowX, windowY, &x, &y);
    return y;
}


float Input_DeviceRoomX(int device) {
    // This test guards the array reads below. A device such as 10 gets room coordinate 0 itself,
    // not the room position of window position 0.
    if (device < 0 || device >= INPUT_DEVICE_COUNT) return 0;
    const InputState& in = g_InputState;
    return Input_WindowToRoomX(static_cast<float>(in.rawMouseX[device]), static_cast<float>(in.rawMouseY[device]));
}

float Input_DeviceRoomY(int device) {
    if (device < 0 || device >= INPUT_DEVICE_COUNT) return 0;
    const InputState& in = g_InputState;
    return Input_WindowToRoomY(static_cast<float>(in.rawMouseX[device]), static_cast<float>(in.rawMouseY[device]));
}

int32_t Device_GetMouseRawX(int device) {
    return device >= 0 && device < INPUT_DEVICE_COUNT ? g_InputState.rawMouseX[device] : 0;
}

int32_t Device_GetMouseRawY(int device) {
    return device >= 0 && device < INPUT_DEVICE_COUNT ? g_InputState.rawMouseY[device] : 0;
}
