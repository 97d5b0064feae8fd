/*
 * Applies the window-to-GUI matrix to a point, one function for each axis, both reading the same
 * global matrix at every call.
 */
#include "Files/Graphics/WindowToGUI.h"

float Display_WindowToGUIMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void Display_WindowToGUI(float x, float y, float* guiX, float* guiY) {
    *guiX = Display_WindowToGUIX(x, y);
    *guiY = Display_WindowToGUIY(x, y);
}

float Display_WindowToGUIX(float x, float y) {
    const float* m = Display_WindowToGUIMatrix;
    // With m[0] = 0.5, m[4] = 0 and m[12] = -10, x = 100 gives 40.
    return m[0] * x + m[4] * y + m[12];
}

float Display_WindowToGUIY(float x, float y) {
    const float* m = Display_WindowToGUIMatrix;
    return m[1] * x + m[5] * y + m[13];
}
