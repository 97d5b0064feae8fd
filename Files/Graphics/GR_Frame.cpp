// The GR layer's start-up, frame bracket, viewport and 2D view: the
// back-end-neutral front of the renderer that the runner calls.
#include <cmath>

#include "Files/Base/Profiler.h"
#include "Files/Buffer/Buffer_Vertex.h"
#include "Files/Debug/DebugClassicDraw.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Surface.h"
#include "Files/Support/Linux/Timing.h"
#include "Linux/LinuxWindow.h"

bool PresentFlag = false;
GRDisplay g_GRDisplay;
int64_t GR_LastSwapTime = 0;

namespace {

constexpr float kDegToRad = 0.017453292f;

void ResetDefaults() {
    Graphics::ResetStatesHook();
    g_RenderStateManager.SetRenderState(rs::BLENDENABLE, 1);
    Graphics::SetTexture(0, nullptr);
    GR_SetTextureInterpolation(Graphics::InterpolatePixels());
    Graphics::Flush();
    g_RenderStateManager.ForceFlushAll();
}

}  // namespace

void GR_SetVisibleArea(float x, float y, float w, float h, float angle) {
    GRDisplay& d = g_GRDisplay;
    if (std::fabs(angle) < 0.001f) {
        d.visibleLeft = x - 0.999f;
        d.visibleTop = y - 0.999f;
        d.visibleRight = x + w + 0.999f;
        d.visibleBottom = y + h + 0.999f;
        return;
    }
    const float a = angle * kDegToRad;
    const float s = std::fabs(std::sin(a)), c = std::fabs(std::cos(a));
    const float rw = s * h + c * w, rh = c * h + s * w;
    d.visibleLeft = x + (w - rw) / 2;
    d.visibleRight = x + (w + rw) / 2;
    d.visibleTop = y + (h - rh) / 2;
    d.visibleBottom = y + (h + rh) / 2;
}

void GR_SetView2DMatrices(float x, float y, float w, float h, float angle) {
    const float cx = x + w / 2, cy = y + h / 2, b = angle * -kDegToRad;
    const float eye[3] = {cx, cy, -16000.0f}, target[3] = {cx, cy, 0.0f}, up[3] = {std::sin(b), std::cos(b), 0.0f};
    Matrix44 view, projection;
    Matrix_BuildLookAt(&view, eye, target, up);
    Graphics::SetMatrix(MATRIX_VIEW, &view);
    GR_MarkWorldMatrixDirty();
    GR_ProjectionKind = 1;
    GR_ProjectionNear = 1.0f;
    GR_ProjectionFar = 32000.0f;
    Matrix_BuildOrtho(&projection, w, -static_cast<float>(Graphics::GetTargetOrientation()) * h, 1.0f, 32000.0f);
    Graphics::SetMatrix(MATRIX_PROJECTION, &projection);
}

void GR_SetView2D(float x, float y, float w, float h, float angle) {
    GRDisplay& d = g_GRDisplay;
    d.viewX = x, d.viewY = y, d.viewW = w, d.viewH = h, d.viewAngle = angle;
    GR_SetVisibleArea(x, y, w, h, angle);
    GR_SetView2DMatrices(x, y, w, h, angle);
}

void GR_SetViewport(int x, int y, int w, int h) {
    if (!Graphics::IsStarted()) return;
    Graphics::Flush();
    GRDisplay& d = g_GRDisplay;
    d.viewportX = x, d.viewportY = y, d.viewportW = w, d.viewportH = h;
    Graphics::SetViewport(x, y, w, h);
}

void GR_GetScreenSize(int* w, int* h) {
    *w = g_GRDisplay.screenWidth;
    *h = g_GRDisplay.screenHeight;
}

void GR_SetScreenSize(int w, int h) {
    const int displayW = Display_GetWidth(), displayH = Display_GetHeight();
    if (displayW > 0 && w >= displayW) w = displayW;
    if (displayH > 0 && h >= displayH) h = displayH;
    GRDisplay& d = g_GRDisplay;
    if (w == d.screenWidth && h == d.screenHeight) return;
    d.screenWidth = w, d.screenHeight = h;
    if (Graphics::IsStarted()) {
        Graphics::Flush();
        GR_SetViewport(0, 0, w, h);
    }
    GR_SetView2D(0, 0, static_cast<float>(w), static_cast<float>(h), 0);
}

bool GR_D3D_Init(void* window, int width, int height, uint32_t flags) {
    GRDisplay& d = g_GRDisplay;
    const int displayW = Display_GetWidth(), displayH = Display_GetHeight();
    d.screenWidth = displayW > 0 && displayW <= width ? displayW : width;
    d.screenHeight = displayH > 0 && displayH <= height ? displayH : height;
    const bool started = Graphics::Init(window, d.screenWidth, d.screenHeight, flags);
    Matrix44 identity;
    Matrix_Identity(&identity);
    Graphics::SetMatrix(MATRIX_WORLD, &identity);
    g_RenderStateManager.Reset();
    if (Graphics::IsStarted()) {
        ResetDefaults();
        DebugOverlay_ResetClassic();
    }
    Graphics::Clear(0, 0, 7, 1.0f);
    int w = d.screenWidth, h = d.screenHeight;
    Graphics::GetScreenSize(&w, &h);
    if (Graphics::IsStarted()) {
        Graphics::Flush();
        d.viewportX = 0, d.viewportY = 0, d.viewportW = w, d.viewportH = h;
        Graphics::SetViewport(0, 0, w, h);
    }
    GR_SetView2D(0, 0, static_cast<float>(w), static_cast<float>(h), 0);
    Graphics::InitTargetSize();
    return started;
}

// Surfaces outlive nothing that made them: their records name entries of the
// texture table, which the next pass's start empties, so a game run after
// this one must not find them (nor a target still set on the stack).
void GR_D3D_Finish() {
    while (GR_Surface_StackDepth() > 0) GR_Surface_ResetTarget();
    GR_Surface_FreeAll();
    VertexBuffer_ReleaseAllGL();
}

void GR_WaitDeviceReset() {}

// The GL context outlives a resize, so surfaces keep their textures: only
// the screen target follows the window's new size, and the screen size with
// it, or the application surface and the GUI would still be placed in the
// size the window had before.
bool GR_ResetDevice() {
    if (!Graphics::IsStarted()) return false;
    GraphicsResetM();
    int w = g_GRDisplay.screenWidth, h = g_GRDisplay.screenHeight;
    Graphics::GetScreenSize(&w, &h);
    GR_SetScreenSize(w, h);
    Graphics::InitTargetSize();
    Graphics::Clear(0, 0, 7, 1.0f);
    g_RenderStateManager.ForceFlushAll();
    return true;
}

// The overlay's hooks run even without graphics: its markers still time the
// frame and give `fps_real`; its GUI only exists once graphics run.
bool GR_BeginScene() {
    if (!Graphics::IsStarted()) {
        DebugOverlay_Init();
        return false;
    }
    {
        ProfilerSection section(Profiler::KIND_RUNNER, Profiler::RUNNER_SCENE_BEGIN);
        Graphics::BeginScene();
    }
    DebugOverlay_Init();
    return true;
}

bool GR_EndScene(bool present) {
    DebugOverlay_DrawMenuBar();
    if (!Graphics::IsStarted()) return false;
    ProfilerSection section(Profiler::KIND_RUNNER, Profiler::RUNNER_SCENE_END);
    Graphics::EndScene();
    if (present) {
        const int64_t start = Timing_Time();
        Graphics::Present();
        GR_LastSwapTime = Timing_Time() - start;
    }
    return true;
}

bool GR_RefreshScreen() {
    Graphics::BeginScene();
    Graphics::EndScene();
    Graphics::Present();
    return true;
}
