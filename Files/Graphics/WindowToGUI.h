#pragma once
// The window-to-GUI transform: where a window pixel lies in the GUI layer's
// coordinates. The GUI pass sets it each frame from the GUI size, scale,
// offset and the application surface's place in the window; until the first
// GUI pass it is the identity. The mouse's GUI position, the gestures and
// the virtual keys all map through it.

// 16 floats, column-major: x' = m[0]x + m[4]y + m[12], y' = m[1]x + m[5]y + m[13].
extern float Display_WindowToGUIMatrix[16];

void Display_WindowToGUI(float x, float y, float* guiX, float* guiY);
float Display_WindowToGUIX(float x, float y);
float Display_WindowToGUIY(float x, float y);
