// The shown virtual keys, drawn over the finished frame as opaque white
// rectangles: their GUI rectangles scaled onto the part of the window the
// application surface fills, so they sit where GUI drawing would put them.
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/View.h"
#include "Files/IO/InputVirtualKeys.h"
#include "Files/Room/RoomDraw.h"

namespace {

constexpr float KEY_DEPTH = 0.5f;
constexpr uint32_t VIRTUAL_KEY_COLOUR = 0xFFFFFFFF;

bool AnyShown() {
    if (g_VirtualKeys == nullptr) return false;
    for (int i = 0; i < VIRTUAL_KEY_COUNT; ++i)
        if (g_VirtualKeys[i].flags & VIRTUAL_KEY_SHOWN) return true;
    return false;
}

// Window pixels across the whole client area, y growing down.
void UseWindowSpace(int32_t width, int32_t height) {
    Room_SetViewport(0, 0, width, height);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    Matrix44 projection;
    Matrix_BuildOrtho(&projection, w, -h, 1.0f, 32000.0f);
    Matrix44 view;
    Matrix_Identity(&view);
    view.m[12] = -w / 2;
    view.m[13] = -h / 2;
    view.m[14] = 16000;
    Graphics::SetMatrix(MATRIX_PROJECTION, &projection);
    Graphics::SetMatrix(MATRIX_VIEW, &view);
    GR_MarkWorldMatrixDirty();
}

}  // namespace

void IO_DrawVirtualKeys() {
    if (!AnyShown()) return;
    int32_t windowW = 0, windowH = 0;
    Room_ScreenSize(&windowW, &windowH);
    const float guiW = static_cast<float>(Room_GUIWidth >= 0 ? Room_GUIWidth : windowW);
    const float guiH = static_cast<float>(Room_GUIHeight >= 0 ? Room_GUIHeight : windowH);
    const AppSurfaceRect surface = GR_GetAppSurfaceDrawRect();
    const float ox = surface.x1, oy = surface.y1;
    const float spanX = static_cast<float>(windowW) - 2 * ox, spanY = static_cast<float>(windowH) - 2 * oy;
    auto toX = [&](int32_t u) { return static_cast<float>(u) / guiW * spanX + ox; };
    auto toY = [&](int32_t v) { return static_cast<float>(v) / guiH * spanY + oy; };

    UseWindowSpace(windowW, windowH);
    for (int i = 0; i < VIRTUAL_KEY_COUNT; ++i) {
        const VirtualKey& key = g_VirtualKeys[i];
        if ((key.flags & VIRTUAL_KEY_SHOWN) == 0) continue;
        const float x1 = toX(key.left), y1 = toY(key.top), x2 = toX(key.right), y2 = toY(key.bottom);
        // The white texel of the untextured layout shows the colour alone.
        auto* v = static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLES, nullptr, sizeof(SplashVertex), 6));
        if (v == nullptr) return;
        const float xs[6] = {x1, x2, x2, x2, x1, x1};
        const float ys[6] = {y1, y1, y2, y2, y2, y1};
        for (int j = 0; j < 6; ++j) v[j] = {0, 0, VIRTUAL_KEY_COLOUR, xs[j], ys[j], KEY_DEPTH};
    }
}
