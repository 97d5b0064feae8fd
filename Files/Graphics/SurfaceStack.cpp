// The surface stack: the current colour targets (slots 0 to 3) and depth
// target, and the saved state that each slot-0 set pushes and the matching
// reset restores. Only a real change of target reaches the back end; setting
// the target that is already current pushes an entry all the same, so that
// sets and resets always pair.
//
// A set shows the surface through the default camera; the reset gives the
// camera that was active before the set back its matrices, so a view that
// draws into a surface from its draw event goes on drawing through its own
// camera afterwards.
#include <cstring>

#include "Files/Base/ErrorHook.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/Surface.h"
#include "Files/Room/RoomDraw.h"

namespace {

constexpr int kSlots = 4;
// The saved camera id of an entry whose camera was destroyed meanwhile.
constexpr int32_t kCameraGone = -2;

struct SurfaceStackEntry {
    int32_t viewportX, viewportY, viewportW, viewportH;
    float viewX, viewY, viewW, viewH, viewAngle;
    // The active camera's matrices; without one, the device's.
    Matrix44 view, projection;
    int32_t cameraId;
    bool spriteCull;
    int32_t colour[kSlots];
    int32_t depth;
};

struct SurfaceTargets {
    int32_t colour[kSlots] = {-1, -1, -1, -1};
    int32_t depth = -1;
    SurfaceStackEntry stack[SURFACE_STACK_SIZE];
    int count = 0;
};
SurfaceTargets s_targets;

void SaveState(SurfaceStackEntry& e) {
    const GRDisplay& d = g_GRDisplay;
    e.viewportX = d.viewportX, e.viewportY = d.viewportY, e.viewportW = d.viewportW, e.viewportH = d.viewportH;
    if (CCamera* camera = g_CameraManager.GetActiveCamera()) {
        e.viewX = camera->GetViewX(), e.viewY = camera->GetViewY();
        e.viewW = camera->GetViewWidth(), e.viewH = camera->GetViewHeight(), e.viewAngle = camera->GetAngle();
        e.view = camera->GetViewMat();
        e.projection = camera->GetProjMat();
        e.cameraId = camera->GetId();
    } else {
        e.viewX = d.viewX, e.viewY = d.viewY, e.viewW = d.viewW, e.viewH = d.viewH, e.viewAngle = d.viewAngle;
        e.view = Graphics::GetMatrix(MATRIX_VIEW);
        e.projection = Graphics::GetMatrix(MATRIX_PROJECTION);
        e.cameraId = -1;
    }
    e.spriteCull = GR_SpriteCull;
    std::memcpy(e.colour, s_targets.colour, sizeof e.colour);
    e.depth = s_targets.depth;
}

bool SameTargets(const SurfaceStackEntry& e) {
    return std::memcmp(e.colour, s_targets.colour, sizeof e.colour) == 0 && e.depth == s_targets.depth;
}

void GiveMatrices(CCamera* camera, const SurfaceStackEntry& e) {
    camera->SetViewMat(e.view);
    camera->SetProjMat(e.projection);
    camera->Apply();
}

void RestoreView(const SurfaceStackEntry& e) {
    GR_SetViewport(e.viewportX, e.viewportY, e.viewportW, e.viewportH);
    if (e.cameraId == -1) {
        // No camera was active: the 2D view and whatever matrices were in
        // effect (a matrix_set view included) come back, and no camera stays
        // active that was not before the set.
        g_CameraManager.SetActiveCamera(-1);
        GR_SetView2D(e.viewX, e.viewY, e.viewW, e.viewH, e.viewAngle);
        Graphics::SetMatrix(MATRIX_VIEW, &e.view);
        Graphics::SetMatrix(MATRIX_PROJECTION, &e.projection);
        return;
    }
    CCamera* saved = e.cameraId >= 0 ? g_CameraManager.GetCamera(e.cameraId) : nullptr;
    if (saved != nullptr && saved != Room_GetDefaultCamera()) {
        g_CameraManager.SetActiveCamera(e.cameraId);
        GiveMatrices(saved, e);
        return;
    }
    // The default camera, or a camera destroyed while the surface was set:
    // the default camera shows what the saved one showed.
    Room_UseDefaultCamera2D(e.viewX, e.viewY, e.viewW, e.viewH, e.viewAngle);
    if (CCamera* active = g_CameraManager.GetActiveCamera()) GiveMatrices(active, e);
}

}  // namespace

bool GR_Surface_SetTarget(int slot, int id, int depthId) {
    if (slot < 0 || slot >= kSlots) return false;
    if (slot == 0 && depthId == -1) depthId = id;
    const bool change = s_targets.colour[slot] != id || (slot == 0 && s_targets.depth != depthId);
    if (change) {
        if (!Graphics::IsStarted()) return false;
        Graphics::Flush();
    }
    const CSurface* surface = GR_Surface_Get(id);
    if (surface == nullptr) {
        ErrorHook_Report("Trying to set a surface target that does not exist.");
        return false;
    }
    const CSurface* depthSurface = nullptr;
    if (depthId != -1) {
        depthSurface = GR_Surface_Get(depthId);
        if (depthSurface == nullptr) {
            ErrorHook_Report("Trying to use a depth buffer of a surface target that does not exist.");
            return false;
        }
    }
    GraphicsTexture* colour = GR_Texture_GetHandle(surface->colourTexture);
    if (colour == nullptr) return false;
    GraphicsTexture* depth = depthSurface != nullptr && depthSurface->depthTexture >= 0
                           ? GR_Texture_GetHandle(depthSurface->depthTexture)
                           : nullptr;
    if (s_targets.count == SURFACE_STACK_SIZE) {
        ErrorHook_Report(
            "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    if (slot > 0) {
        if (!change) return true;
        if (!Graphics::SetRenderTarget(slot, colour, nullptr)) return false;
        s_targets.colour[slot] = id;
        return true;
    }
    SurfaceStackEntry& entry = s_targets.stack[s_targets.count++];
    SaveState(entry);
    if (!change) return true;
    if (!Graphics::PushRenderTarget()) {
        --s_targets.count;
        ErrorHook_Report(
            "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    if (!Graphics::SetRenderTarget(0, colour, depth)) {
        // Nothing could be drawn into it: back to where the set started.
        Graphics::ResetRenderTarget();
        --s_targets.count;
        return false;
    }
    GR_SetViewport(0, 0, surface->width, surface->height);
    Room_UseDefaultCamera2D(0, 0, static_cast<float>(surface->width), static_cast<float>(surface->height), 0);
    s_targets.colour[0] = id;
    s_targets.depth = depthId;
    GR_MarkWorldMatrixDirty();
    return true;
}

bool GR_Surface_ResetTarget() {
    if (s_targets.count == 0) {
        ErrorHook_Report("Unbalanced surface stack. you are trying to pop a surface that has not been set.");
        return false;
    }
    const SurfaceStackEntry& entry = s_targets.stack[s_targets.count - 1];
    const bool change = !SameTargets(entry);
    if (change) {
        if (!Graphics::IsStarted()) return false;
        Graphics::Flush();
        if (!Graphics::ResetRenderTarget()) return false;
    }
    --s_targets.count;
    std::memcpy(s_targets.colour, entry.colour, sizeof entry.colour);
    s_targets.depth = entry.depth;
    GR_SpriteCull = entry.spriteCull;
    // Back in the window during the GUI pass: the GUI's own view again.
    if (Room_DrawingGUI && s_targets.count == 0) {
        Room_BeginGUIPass();
        return true;
    }
    if (!change) return true;
    RestoreView(entry);
    GR_MarkWorldMatrixDirty();
    return true;
}

int GR_Surface_GetTarget() { return s_targets.colour[0]; }
int GR_Surface_GetTargetDepth() { return s_targets.depth; }
int GR_Surface_GetTargetExt(int slot) { return slot >= 0 && slot < kSlots ? s_targets.colour[slot] : -1; }
int GR_Surface_StackDepth() { return s_targets.count; }

bool GR_Surface_IsInStack(int id) {
    if (id < 0) return false;
    for (int slot = 0; slot < kSlots; ++slot)
        if (s_targets.colour[slot] == id) return true;
    if (s_targets.depth == id) return true;
    for (int i = 0; i < s_targets.count; ++i) {
        const SurfaceStackEntry& e = s_targets.stack[i];
        for (int slot = 0; slot < kSlots; ++slot)
            if (e.colour[slot] == id) return true;
        if (e.depth == id) return true;
    }
    return false;
}

void GR_Surface_ForgetCamera(int cameraId) {
    for (int i = 0; i < s_targets.count; ++i)
        if (s_targets.stack[i].cameraId == cameraId) s_targets.stack[i].cameraId = kCameraGone;
}
