// Window-to-room and window-to-GUI mapping of input positions: the identity
// while the room has no view mapping to apply.
#include "Files/IO/InputMapping.h"
#include "Files/IO/IO.h"

float Input_WindowToRoomX(float windowX, float) { return windowX; }
float Input_WindowToRoomY(float, float windowY) { return windowY; }
float Input_WindowToGUIX(float windowX) { return windowX; }
float Input_WindowToGUIY(float windowY) { return windowY; }

float Input_DeviceRoomX(int device) {
    if (device < 0 || device >= INPUT_DEVICE_COUNT) return 0;
    const InputState& in = g_InputState;
    return Input_WindowToRoomX(static_cast<float>(in.rawMouseX[device]), static_cast<float>(in.rawMouseY[device]));
}

float Input_DeviceRoomY(int device) {
    if (device < 0 || device >= INPUT_DEVICE_COUNT) return 0;
    const InputState& in = g_InputState;
    return Input_WindowToRoomY(static_cast<float>(in.rawMouseX[device]), static_cast<float>(in.rawMouseY[device]));
}
