// Making a camera show one rectangle of room or pixel space, with a small
// cache of finished 2D transforms: the window, the room, each view port and
// a few surfaces recur every frame, and copying six matrices is cheaper than
// building and inverting them. An entry holds nothing but what its rectangle
// and angle determine, so entries are only ever replaced, never invalidated.
#include <cmath>

#include "Files/Code/VM_Compare.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"

int32_t CameraCache_FrameCount = 0;

namespace {

constexpr int kCacheSize = 16;
constexpr float kDegToRadNegated = -0.017453292f;

struct CameraCacheEntry {
    CCamera camera;
    int32_t stamp = -1;  // -1: empty
};

CameraCacheEntry s_cache[kCacheSize];

bool Near(float a, float b) { return std::fabs(static_cast<double>(a - b)) <= g_MathEpsilon; }

CCamera* CameraCache_Find(float x, float y, float w, float h, float angle) {
    for (CameraCacheEntry& e : s_cache) {
        if (e.stamp == -1) continue;
        const CCamera& c = e.camera;
        if (Near(c.m_viewHeight, h) && Near(c.m_viewWidth, w) && Near(c.m_viewX, x) && Near(c.m_viewY, y) &&
            Near(c.m_angle, angle)) {
            e.stamp = CameraCache_FrameCount;
            return &e.camera;
        }
    }
    return nullptr;
}

void CameraCache_Add(const CCamera& camera) {
    CameraCacheEntry* chosen = nullptr;
    for (CameraCacheEntry& e : s_cache) {
        if (e.stamp == -1) {
            chosen = &e;
            break;
        }
    }
    if (chosen == nullptr) {
        // The oldest entry, lowest index among equals; entries stamped after
        // the current count (the count wrapped) are left alone.
        for (CameraCacheEntry& e : s_cache) {
            if (e.stamp > CameraCache_FrameCount) continue;
            if (chosen == nullptr || e.stamp < chosen->stamp) chosen = &e;
        }
    }
    if (chosen == nullptr) return;
    chosen->stamp = CameraCache_FrameCount;
    chosen->camera.CopyTransformsFrom(camera);
}

}  // namespace

void CameraCache_Reset() {
    for (CameraCacheEntry& e : s_cache) e.stamp = -1;
}

void Camera_SetView2D(CCamera* camera, float x, float y, float w, float h, float angle) {
    if (camera == nullptr) return;
    if (camera->IsAxisAligned2D()) {
        if (const CCamera* hit = CameraCache_Find(x, y, w, h, angle)) {
            camera->CopyTransformsFrom(*hit);
            camera->Apply();
            return;
        }
        camera->SetViewX(x);
        camera->SetViewY(y);
        camera->SetViewWidth(w);
        camera->SetViewHeight(h);
        camera->SetAngle(angle);
        camera->BuildOrthographic(x + w / 2, y + h / 2);
        camera->Apply();
        CameraCache_Add(*camera);
        return;
    }
    // A rotated or perspective camera keeps its kind: a perspective view
    // from a distance of w frames exactly w by h at the room plane.
    const float cx = x + w * 0.5f, cy = y + h * 0.5f, a = angle * kDegToRadNegated;
    const float eye[3] = {cx, cy, -w}, target[3] = {cx, cy, 0.0f}, up[3] = {std::sin(a), std::cos(a), 0.0f};
    Matrix44 view, projection;
    Matrix_BuildLookAt(&view, eye, target, up);
    camera->SetViewMat(view);
    // w / w is 1; a zero width gives the identity instead of NaNs.
    Matrix_BuildPerspective(&projection, w != 0.0f ? 1.0f : 0.0f, w != 0.0f ? -(h / w) : 0.0f, 1.0f, 32000.0f);
    camera->SetProjMat(projection);
    camera->Apply();
    GRDisplay& d = g_GRDisplay;
    d.viewX = x, d.viewY = y, d.viewW = w, d.viewH = h, d.viewAngle = angle;
    GR_SetVisibleArea(x, y, w, h, angle);
}

CCamera* Room_GetDefaultCamera() {
    if (CCamera* camera = g_CameraManager.GetCamera(DefaultCameraId)) return camera;
    return g_CameraManager.GetDefaultCamera();
}

CCamera* Room_UseDefaultCamera2D(float x, float y, float w, float h, float angle) {
    CCamera* previous = g_CameraManager.GetActiveCamera();
    CCamera* camera = Room_GetDefaultCamera();
    Camera_SetView2D(camera, x, y, w, h, angle);
    g_CameraManager.SetActiveCamera(camera != nullptr ? camera->GetId() : -1);
    return previous;
}

void Room_InitDefaultCamera() {
    CCamera* camera = g_CameraManager.CreateCamera();
    DefaultCameraId = camera != nullptr ? camera->GetId() : -1;
}
