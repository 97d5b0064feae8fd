// The GUI pass's view: GUI coordinates (the GUI size, or the application
// surface's size when none is set) cover the rectangle the application
// surface occupies in the window, so GUI drawing lines up with the room
// picture whatever the letterboxing. Maximised, they cover the whole window
// instead, at the game's scale.
#include <cmath>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/View.h"
#include "Files/Graphics/WindowToGUI.h"
#include "Files/Room/RoomDraw.h"

int32_t Room_GUIWidth = -1;
int32_t Room_GUIHeight = -1;
bool Room_GUIMaximised = false;
float Room_GUIOffsetX = ROOM_GUI_NO_OFFSET;
float Room_GUIOffsetY = ROOM_GUI_NO_OFFSET;
float Room_GUIScaleX = 1;
float Room_GUIScaleY = 1;

void Room_ResetGUISettings() {
    Room_PortScaleX = Room_PortScaleY = 1;
    Room_GUIWidth = Room_GUIHeight = -1;
    Room_GUIMaximised = false;
    Room_GUIOffsetX = Room_GUIOffsetY = ROOM_GUI_NO_OFFSET;
    Room_GUIScaleX = Room_GUIScaleY = 1;
    Room_DrawingGUI = false;
}

namespace {

void Identity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

// The GUI size along one axis: set, else the application surface's, else
// (no application surface) the screen's.
float GUISize(int32_t set, int32_t appSize, int32_t screenSize) {
    if (set >= 0) return static_cast<float>(set);
    return static_cast<float>(Graphics_ApplicationSurface == SURFACE_NO_APPLICATION ? screenSize : appSize);
}

}  // namespace

GUIView GUI_BuildViewMatrix(int32_t screenW, int32_t screenH) {
    GUIView g;
    Identity(g.view);
    Identity(g.inverse);
    const float gw = GUISize(Room_GUIWidth, g_ApplicationSurface.width, screenW);
    const float gh = GUISize(Room_GUIHeight, g_ApplicationSurface.height, screenH);
    const float w = static_cast<float>(screenW), h = static_cast<float>(screenH);
    if (Room_GUIMaximised) {
        g.scaleX = Room_GUIScaleX;
        g.scaleY = Room_GUIScaleY;
        g.offsetX = (Room_GUIOffsetX == ROOM_GUI_NO_OFFSET ? 0 : Room_GUIOffsetX) - std::floor(w / 2);
        g.offsetY = (Room_GUIOffsetY == ROOM_GUI_NO_OFFSET ? 0 : Room_GUIOffsetY) - std::floor(h / 2);
    } else {
        const AppSurfaceRect r = GR_GetAppSurfaceDrawRect();
        g.scaleX = (r.x2 - r.x1) / gw;
        g.scaleY = (r.y2 - r.y1) / gh;
        g.offsetX = -(r.x2 - r.x1) / 2;
        g.offsetY = -(r.y2 - r.y1) / 2;
    }
    g.view[0] = g.scaleX;
    g.view[5] = g.scaleY;
    g.view[12] = g.offsetX;
    g.view[13] = g.offsetY;
    g.view[14] = 16000;
    g.inverse[0] = 1 / g.scaleX;
    g.inverse[5] = 1 / g.scaleY;
    g.inverse[12] = -(w / 2 + g.offsetX) / g.scaleX;
    g.inverse[13] = -(h / 2 + g.offsetY) / g.scaleY;
    g.inverse[14] = -1;
    return g;
}

namespace {

// The GUI view of a w x h screen and the GUI coordinates it shows.
void ApplyGUIView(int32_t w, int32_t h) {
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const GUIView g = GUI_BuildViewMatrix(w, h);
    Matrix44 view;
    for (int i = 0; i < 16; ++i) view.m[i] = g.view[i], Display_WindowToGUIMatrix[i] = g.inverse[i];
    Graphics::SetMatrix(MATRIX_VIEW, &view);
    // Whole numbers; a GUI size of 0 gives an unbounded area, kept finite.
    auto whole = [](float v) {
        return v > -2.0e9f && v < 2.0e9f ? static_cast<float>(static_cast<int32_t>(v)) : (v > 0 ? 2.0e9f : -2.0e9f);
    };
    Room_VisibleArea = {whole(std::floor((-fw / 2 - g.offsetX) / g.scaleX)),
                        whole(std::floor((-fh / 2 - g.offsetY) / g.scaleY)),
                        whole(std::ceil((fw / 2 - g.offsetX) / g.scaleX)),
                        whole(std::ceil((fh / 2 - g.offsetY) / g.scaleY))};
    GR_MarkWorldMatrixDirty();
}

}  // namespace

void Room_BeginGUIPass() {
    int32_t w = 0, h = 0;
    Room_ScreenSize(&w, &h);
    Room_SetViewport(0, 0, w, h);
    Matrix44 projection;
    Matrix_BuildOrtho(&projection, static_cast<float>(w), -static_cast<float>(h), 1.0f, 32000.0f);
    Graphics::SetMatrix(MATRIX_PROJECTION, &projection);
    ApplyGUIView(w, h);
}

void Room_ApplyGUIView() {
    int32_t w = 0, h = 0;
    Room_ScreenSize(&w, &h);
    ApplyGUIView(w, h);
}
