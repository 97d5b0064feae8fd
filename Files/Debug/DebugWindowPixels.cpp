/*
 * Sets up drawing in window pixels by replacing the world, view and projection matrices and
 * switching off the states that would affect flat drawing.
 */
#include "Files/Debug/DebugWindowPixels.h"

#include <cmath>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/RenderStateManager.h"

void DebugWindow_Size(int* w, int* h) {
    *w = g_GRDisplay.screenWidth, *h = g_GRDisplay.screenHeight;
    // The display size is stored first, so both values are set before this call receives them.
    Graphics::GetScreenSize(w, h);
}

void DebugWindow_UsePixelSpace() {
    int w, h;
    DebugWindow_Size(&w, &h);
    // A window of no size yet still gets matrices without a division by 0.
    const float fw = static_cast<float>(w > 0 ? w : 1), fh = static_cast<float>(h > 0 ? h : 1);
    Matrix44 world, view, projection;
    Matrix_Identity(&world);
    Matrix_Identity(&view);
    // At 1280 by 720 this moves x by -640 and y by -360, each with a tiny extra shift.
    view.m[12] = -std::floor(fw / 2) - 1.0f / fw;
    view.m[13] = -std::floor(fh / 2) + 1.0f / fh;
    // Puts z 0 near the middle of the 1 to 32000 depth range.
    view.m[14] = 16000.0f;
    Matrix_BuildOrtho(&projection, fw, -fh, 1.0f, 32000.0f);
    Graphics::SetMatrix(MATRIX_WORLD, &world);
    Graphics::SetMatrix(MATRIX_VIEW, &view);
    Graphics::SetMatrix(MATRIX_PROJECTION, &projection);
    // The earlier states are not restored here.
    g_RenderStateManager.SetRenderState(rs::ZTESTENABLE, 0);
    g_RenderStateManager.SetRenderState(rs::CULLMODE, 0);
    g_RenderStateManager.SetRenderState(rs::LIGHTINGENABLE, 0);
    g_RenderStateManager.SetRenderState(rs::FOGENABLE, 0);
    g_RenderStateManager.SetRenderState(rs::BLENDENABLE, 1);
}
