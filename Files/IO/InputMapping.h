#pragma once
// Where a window position lands in the room and in GUI space. Until views
// and the GUI transform map positions, both are the window position itself;
// every input reader goes through these so that only they change then.

float Input_WindowToRoomX(float windowX, float windowY);
float Input_WindowToRoomY(float windowX, float windowY);
float Input_WindowToGUIX(float windowX);
float Input_WindowToGUIY(float windowY);
// A device's position (0 to 9; others read as 0) in room coordinates.
float Input_DeviceRoomX(int device);
float Input_DeviceRoomY(int device);
