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

// Draws the current room: pre-draw, the views, post-draw and the GUI pass.
void Room_Draw();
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
