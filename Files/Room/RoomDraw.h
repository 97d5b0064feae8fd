#pragma once
// The room drawing pass of each frame and the walks over the current room's
// layers that it is made of. Layers are walked from the deepest to the
// nearest; event walks stop at each layer's first element that is not an
// instance element, element walks at the first deactivated instance.
#include <cstdint>

// The world rectangle being drawn: left, top, right, bottom.
struct DrawArea {
    float left, top, right, bottom;
};

// Layer-kind masks of the passes: views and post-draw, and the GUI pass.
constexpr int32_t LAYER_MASK_VIEWS = 3;
constexpr int32_t LAYER_MASK_GUI = 4;

// Draws the current room: pre-draw, the views, post-draw, the application
// surface and the GUI pass.
void Room_Draw();
// The size of the drawable the frame goes to: the window's client area, or
// the room's size until a window reports one.
void Room_ScreenSize(int32_t* w, int32_t* h);
// Updates the cameras of the visible views, records the views for the window
// mapping and sets the port scale so that the union of the visible ports
// fills the application surface.
void Room_PrepareViews();
// Shows a surface in the window rectangle (x, y, w, h), stretched, or with
// keepAspect at its own aspect ratio centred in it. Opaque drawing switches
// blending, culling, depth, alpha and stencil tests off for the draw.
void Room_DrawApplicationSurface(int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h, bool keepAspect,
                                 bool opaque);
// Where a surface of sw x sh lands in a w x h rectangle: the whole of it, or
// with keepAspect the largest centred part of the surface's aspect ratio.
DrawArea Room_LetterboxRect(float sw, float sh, float w, float h, bool keepAspect);

// ---- The GUI pass ----
// `display_set_gui_size`: -1 follows the application surface's size.
extern int32_t Room_GUIWidth;
extern int32_t Room_GUIHeight;
// `display_set_gui_maximise`: GUI coordinates follow the window at a scale,
// from an offset (ROOM_GUI_NO_OFFSET: none given, the window's corner).
constexpr float ROOM_GUI_NO_OFFSET = 2147483648.0f;
extern bool Room_GUIMaximised;
extern float Room_GUIOffsetX;
extern float Room_GUIOffsetY;
extern float Room_GUIScaleX;
extern float Room_GUIScaleY;
// The GUI and window-scaling settings as a game starts with them.
void Room_ResetGUISettings();
// The GUI view of a W x H screen: GUI coordinates scaled onto the
// application surface's rectangle in the window, centred on the origin for
// the window's orthographic projection.
struct GUIView {
    float view[16];
    float inverse[16];
    float scaleX, scaleY;
    float offsetX, offsetY;
};
GUIView GUI_BuildViewMatrix(int32_t screenW, int32_t screenH);
// Window-wide viewport and projection with y growing down, the GUI view and
// the visible area of the GUI coordinates. Also run when the surface stack
// empties during the GUI pass.
void Room_BeginGUIPass();
// The GUI view and visible area again, viewport and projection untouched:
// a GUI size changed while the GUI pass draws applies at once.
void Room_ApplyGUIView();
// One draw event for the instances on the visible layers of the kinds in
// the mask.
void Room_DrawEventByLayer(const DrawArea& area, int32_t type, int32_t subtype, int32_t mask);
// One event for the instances on every visible layer; with `clearFirst` the
// window is cleared before the first event performed. True when it cleared.
bool Room_DrawEventAll(const DrawArea& area, int32_t type, int32_t subtype, bool clearFirst);
// Every element of the visible layers of the kinds in the mask.
void Room_DrawLayers(const DrawArea& area, int32_t mask);

// The viewport and the world rectangle shown in it, kept so that a layer
// drawn in port space can put them back.
extern int32_t Room_Viewport[4];
extern DrawArea Room_View;
void Room_SetViewport(int32_t x, int32_t y, int32_t w, int32_t h);
void Room_SetView(const DrawArea& view);

// A port coordinate times the port scale, truncated; a scale made by ports
// without area (infinite or not a number) gives 0 instead of an undefined
// conversion.
inline int32_t Room_ScalePort(int32_t coordinate, float scale) {
    const float v = static_cast<float>(coordinate) * scale;
    return v > -2.0e9f && v < 2.0e9f ? static_cast<int32_t>(v) : 0;
}

// Drawing state the passes set and element drawing reads.
extern DrawArea Room_VisibleArea;
extern float Room_PortScaleX;
extern float Room_PortScaleY;
extern bool Room_DrawingGUI;
extern float Room_DrawDepth;
extern bool Room_ForceDrawDepth;
extern float Room_ForcedDrawDepth;
