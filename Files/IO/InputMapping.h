#pragma once
#include <cstdint>

// Where a window position lands in the room. Room positions go through the
// views drawn in the last frame (their cameras and ports, with the
// application surface's letterbox taken off); GUI positions go through the
// window-to-GUI transform (Files/Graphics/WindowToGUI.h). Every input reader
// goes through these.

float Input_WindowToRoomX(float windowX, float windowY);
float Input_WindowToRoomY(float windowX, float windowY);
// A device's position (0 to 9; others read as 0) in room coordinates.
float Input_DeviceRoomX(int device);
float Input_DeviceRoomY(int device);
// A device's raw window position (0 to 9; others read as 0).
int32_t Device_GetMouseRawX(int device);
int32_t Device_GetMouseRawY(int device);
