// An opaque draw of a whole render target onto the window's back buffer, at
// its own size on whole pixels, done as a framebuffer blit. Drawn as a quad
// it is a fragment program run for every pixel of the window; a blit between
// targets of one storage order is a copy of memory. The blit is taken only
// where it gives the quad's pixels exactly: every texel lands on one pixel,
// and the states that could change a pixel of the quad are off or neutral.
// The same mapping test tells text runs when point sampling reaches no
// texel beyond a glyph's ink.
#include <algorithm>
#include <cmath>

#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics_API/CommonOpenGL/GLProgram.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"
#include "Linux/LinuxWindow.h"

namespace Graphics {

namespace {

struct WindowPoint {
    double x, y;
};

// Where the current matrices and viewport put (x, y) of the drawing space,
// in pixels of the current target from its top-left corner; false when the
// point does not map as a flat 2D point does.
bool ToTargetPixels(float x, float y, WindowPoint* out) {
    const float* m = g_GLState.matrices[MATRIX_WORLD_VIEW_PROJECTION].m;
    const double cx = x * m[0] + y * m[4] + m[12];
    const double cy = x * m[1] + y * m[5] + m[13];
    const double cw = x * m[3] + y * m[7] + m[15];
    if (cw != 1.0) return false;
    out->x = g_GLState.viewportX + (cx + 1) * 0.5 * g_GLState.viewportW;
    out->y = g_GLState.viewportY + (1 - cy) * 0.5 * g_GLState.viewportH;
    return true;
}

bool IsWhole(double v, int32_t* out) {
    const double r = std::nearbyint(v);
    if (std::fabs(v - r) > 1e-4) return false;
    *out = static_cast<int32_t>(r);
    return true;
}

bool Inside(int32_t left, int32_t top, int32_t w, int32_t h, int32_t x, int32_t y, int32_t rw, int32_t rh) {
    return left >= x && top >= y && left + w <= x + rw && top + h <= y + rh;
}

// The states the caller does not set itself leave the quad's texels as they are.
bool StatesKeepTexels() {
    if (CurrentUserProgram() != nullptr || g_GLState.programChangePending || g_GLState.batchStage != 0) return false;
    const RenderStateManager& states = g_RenderStateManager;
    return states.GetRenderState(rs::COLORWRITEENABLE) == 15 && states.GetSamplerState(0, rs::MAGFILTER) == 0 &&
           states.GetSamplerState(0, rs::MINFILTER) == 0;
}

}  // namespace

bool DrawSpaceOnWholePixels() {
    if (!g_GLState.started) return false;
    WindowPoint origin{}, right{}, down{};
    if (!ToTargetPixels(0, 0, &origin) || !ToTargetPixels(1, 0, &right) || !ToTargetPixels(0, 1, &down)) return false;
    // A unit step along x and along y of the drawing space: one pixel along
    // the same axis of the target, either way.
    const double xAlong = std::fabs(std::fabs(right.x - origin.x) - 1), xAcross = std::fabs(right.y - origin.y);
    const double yAlong = std::fabs(std::fabs(down.y - origin.y) - 1), yAcross = std::fabs(down.x - origin.x);
    if (xAlong > 0.01 || xAcross > 0.01 || yAlong > 0.01 || yAcross > 0.01) return false;
    // The matrices are floats: the steps are one pixel only within their
    // rounding, which adds up across the target. What counts is how far a
    // point drawn anywhere in the viewport lands from a whole pixel: the
    // origin's distance plus each step's error times how far the viewport
    // reaches along it.
    const GLBackendState& s = g_GLState;
    const double reachX = std::max(std::fabs(s.viewportX - origin.x), std::fabs(s.viewportX + s.viewportW - origin.x));
    const double reachY = std::max(std::fabs(s.viewportY - origin.y), std::fabs(s.viewportY + s.viewportH - origin.y));
    const double drift = std::fabs(origin.x - std::nearbyint(origin.x)) + std::fabs(origin.y - std::nearbyint(origin.y)) +
                         (xAlong + xAcross) * reachX + (yAlong + yAcross) * reachY;
    // Far below the rasteriser's sub-pixel step and half a texel.
    return drift <= 1.0 / 64;
}

bool CopyOpaqueToBackBuffer(GLTexture* texture, float x, float y, float width, float height) {
    if (!g_GLState.started || !g_GLState.caps.framebufferBlit || g_GLState.targetStackDepth != 0) return false;
    if (texture == nullptr || texture->glName == GL_NAME_NONE || texture->framebuffer == GL_NAME_NONE ||
        texture->format != 6 || texture->width <= 0 || texture->height <= 0)
        return false;
    Flush();
    if (!StatesKeepTexels()) return false;
    WindowPoint topLeft{}, topRight{}, bottomRight{};
    if (!ToTargetPixels(x, y, &topLeft) || !ToTargetPixels(x + width, y, &topRight) ||
        !ToTargetPixels(x + width, y + height, &bottomRight))
        return false;
    int32_t left = 0, top = 0, right = 0, bottom = 0, rightTop = 0, topRightY = 0;
    if (!IsWhole(topLeft.x, &left) || !IsWhole(topLeft.y, &top) || !IsWhole(bottomRight.x, &right) ||
        !IsWhole(bottomRight.y, &bottom) || !IsWhole(topRight.x, &rightTop) || !IsWhole(topRight.y, &topRightY))
        return false;
    // Axis-aligned, upright and one texel a pixel.
    if (rightTop != right || topRightY != top || right - left != texture->width || bottom - top != texture->height)
        return false;
    // The quad is cut by the viewport and the scissor, the blit by the scissor only.
    const GLBackendState& s = g_GLState;
    if (!Inside(left, top, texture->width, texture->height, s.viewportX, s.viewportY, s.viewportW, s.viewportH) ||
        !Inside(left, top, texture->width, texture->height, s.scissorX, s.scissorY, s.scissorW, s.scissorH))
        return false;
    // Row 0 of a texture target holds the top of what was drawn into it; the
    // back buffer's rows run bottom-up.
    const int32_t clientHeight = Window_GetClientHeight();
    g_GL.BindFramebuffer(GL_READ_FRAMEBUFFER, texture->framebuffer);
    g_GL.BlitFramebuffer(0, 0, texture->width, texture->height, left, clientHeight - top, right, clientHeight - bottom,
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
    g_GL.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return true;
}

}  // namespace Graphics
