#pragma once
// Where a window position lands in the room and in GUI space. Room positions
// go through the views drawn in the last frame (their cameras and ports, with
// the application surface's letterbox taken off); GUI positions are still the
// window position itself until the GUI transform maps them. Every input
// reader goes through these.

float Input_WindowToRoomX(float windowX, float windowY);
float Input_WindowToRoomY(float windowX, float windowY);
float Input_WindowToGUIX(float windowX);
float Input_WindowToGUIY(float windowY);
// A device's position (0 to 9; others read as 0) in room coordinates.
float Input_DeviceRoomX(int device);
float Input_DeviceRoomY(int device);
