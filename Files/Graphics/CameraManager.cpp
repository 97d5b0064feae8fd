// The camera manager: the table of cameras by id, the fast lookups the
// frame relies on, the cameras of room views and their lifetime across rooms.
#include <new>

#include "Files/Code/GCCollector.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Platform/MemoryManager.h"

// Keeps the cameras in a growing table in which a camera's id is the index of its slot, and the
// table owns them. The active camera, the fallback and the room-view slots are borrowed pointers
// into it, so destroying a camera must clear them too. Lookups try the last slot hit, then the
// room-view slots, then scan the table. RoomStart makes the script instance and fills the
// room-view slots; RoomEnd undoes both and destroys the room's own cameras unless they are kept.
CCameraManager g_CameraManager;
// While this is -1 no camera matches, so Room_GetDefaultCamera uses the manager's fallback.
int32_t DefaultCameraId = -1;

CCameraManager::CCameraManager() { Grow(1); }

// Cameras still held at process exit are left to the exit: releasing their
// script values would need the collector, which may be gone by then. An
// emptied table is freed.
CCameraManager::~CCameraManager() {
    for (int32_t slot = 0; slot < m_capacity; ++slot)
        if (m_cameras[slot] != nullptr) return;
    MemoryManager::Free(m_cameras);
}

// Only ever enlarges the table. The members change after the allocation has succeeded, so a
// failure leaves the old table and capacity in use.
bool CCameraManager::Grow(int32_t capacity) {
    if (capacity <= m_capacity) return true;
    auto* grown = static_cast<CCamera**>(
        MemoryManager::ReAlloc(m_cameras, sizeof(CCamera*) * static_cast<uint64_t>(capacity), __FILE__, __LINE__));
    if (grown == nullptr) return false;
    // The searches for a free slot take null to mean free, so the new tail must be cleared.
    for (int32_t i = m_capacity; i < capacity; ++i) grown[i] = nullptr;
    m_cameras = grown;
    m_capacity = capacity;
    return true;
}

// Takes the lowest free slot, so the id of a destroyed camera is used again. With capacity 2 and
// both slots taken, the table grows to 4 and the new camera gets id 2.
CCamera* CCameraManager::CreateCamera() {
    int32_t slot = 0;
    while (slot < m_capacity && m_cameras[slot] != nullptr) ++slot;
    if (slot == m_capacity && !Grow(m_capacity > 0 ? m_capacity * 2 : 1)) return nullptr;
    CCamera* camera = new (std::nothrow) CCamera();
    if (camera == nullptr) return nullptr;
    camera->m_id = slot;
    m_cameras[slot] = camera;
    m_lastHit = slot;
    return camera;
}

// A hit among the room-view slots leaves m_lastHit alone; only the scan in FindIndex moves it.
CCamera* CCameraManager::GetCamera(int32_t id) {
    // The remembered slot may have been emptied or refilled since, so both the pointer and the id
    // are checked again.
    if (m_lastHit >= 0 && m_lastHit < m_capacity && m_cameras[m_lastHit] != nullptr &&
        m_cameras[m_lastHit]->m_id == id)
        return m_cameras[m_lastHit];
    for (CCamera* camera : m_roomViewSlots)
        if (camera != nullptr && camera->m_id == id) return camera;
    if (id == -1) return nullptr;
    const int32_t slot = FindIndex(id);
    return slot >= 0 ? m_cameras[slot] : nullptr;
}

int32_t CCameraManager::FindIndex(int32_t id) {
    if (id == -1) return -1;
    if (m_lastHit >= 0 && m_lastHit < m_capacity && m_cameras[m_lastHit] != nullptr &&
        m_cameras[m_lastHit]->m_id == id)
        return m_lastHit;
    for (int32_t slot = 0; slot < m_capacity; ++slot) {
        if (m_cameras[slot] != nullptr && m_cameras[slot]->m_id == id) {
            m_lastHit = slot;
            return slot;
        }
    }
    return -1;
}

// An id that matches nothing, such as -1, leaves no camera active.
CCamera* CCameraManager::SetActiveCamera(int32_t id) {
    m_activeCamera = GetCamera(id);
    return m_activeCamera;
}

// Made on first use and given an ordinary slot and id. After it is destroyed, or if creation
// failed, the next call tries again.
CCamera* CCameraManager::GetDefaultCamera() {
    if (m_internalDefault == nullptr) m_internalDefault = CreateCamera();
    return m_internalDefault;
}

void CCameraManager::DestroyCamera(int32_t id) {
    const int32_t slot = FindIndex(id);
    if (slot < 0) return;
    CCamera* camera = m_cameras[slot];
    if (m_activeCamera == camera) m_activeCamera = nullptr;
    if (m_internalDefault == camera) m_internalDefault = nullptr;
    // A surface set while this camera was active must not give it back.
    GR_Surface_ForgetCamera(id);
    // RefreshRoomCameras does nothing without a current room, so these pointers have to be cleared
    // here.
    for (CCamera*& roomSlot : m_roomViewSlots)
        if (roomSlot == camera) roomSlot = nullptr;
    delete camera;
    // Must come before the refresh below, whose lookups would otherwise read the deleted camera.
    m_cameras[slot] = nullptr;
    if (m_lastHit == slot) m_lastHit = -1;
    RefreshRoomCameras();
}

// Takes ownership in every case: a camera that can't be placed is deleted, so the caller must not
// rely on the pointer afterwards.
void CCameraManager::AddCameraAtId(CCamera* camera, int32_t id) {
    if (camera == nullptr) return;
    if (id == -1) {
        int32_t slot = 0;
        while (slot < m_capacity && m_cameras[slot] != nullptr) ++slot;
        if (slot == m_capacity && !Grow(m_capacity > 0 ? m_capacity * 2 : 1)) {
            delete camera;
            return;
        }
        camera->m_id = slot;
        m_cameras[slot] = camera;
        m_lastHit = slot;
        return;
    }
    // Doubles the table when that is enough, else leaves 16 slots of room: with capacity 4, id 6
    // grows it to 8 and id 100 to 116.
    if (id < 0 || (id >= m_capacity && !Grow(id < m_capacity * 2 ? m_capacity * 2 : id + 16))) {
        // A negative id other than -1 has no slot; nor has one we cannot grow to.
        delete camera;
        return;
    }
    // The previous holder goes through DestroyCamera, so that no borrowed pointer to it is left.
    if (m_cameras[id] != nullptr) DestroyCamera(m_cameras[id]->m_id);
    camera->m_id = id;
    m_cameras[id] = camera;
}

// The room-view flag stays false here, so RoomEnd does not destroy this camera; only clones carry
// the flag.
CCamera* CCameraManager::CreateFromRoomView(const RoomView& view) {
    CCamera* camera = CreateCamera();
    if (camera == nullptr) return nullptr;
    camera->m_viewX = view.viewX;
    camera->m_viewY = view.viewY;
    camera->m_viewWidth = view.viewW;
    camera->m_viewHeight = view.viewH;
    camera->m_speedX = static_cast<float>(view.speedH);
    camera->m_speedY = static_cast<float>(view.speedV);
    camera->m_borderX = static_cast<float>(view.borderH);
    camera->m_borderY = static_cast<float>(view.borderV);
    camera->m_angle = 0;
    camera->m_target = view.objectFollowed;
    // Takes the centre, not the corner: a view at x 100 with width 640 is built around x 420.
    camera->BuildOrthographic(view.viewX + view.viewW * 0.5f, view.viewY + view.viewH * 0.5f);
    return camera;
}

CCamera* CCameraManager::CloneCamera(int32_t id) {
    CCamera* source = GetCamera(id);
    if (source == nullptr) return nullptr;
    // May move the table, but source stays valid because the table holds pointers, not cameras.
    CCamera* clone = CreateCamera();
    if (clone == nullptr) return nullptr;
    clone->CopySettingsFrom(*source);
    clone->m_target = source->m_target;
    clone->SetBeginScript(&source->m_beginScript);
    clone->SetEndScript(&source->m_endScript);
    clone->SetUpdateScript(&source->m_updateScript);
    // Storing the matrices through the setters also recomputes the products, the inverses and the
    // 2D flag.
    clone->SetViewMat(source->m_view);
    clone->SetProjMat(source->m_projection);
    clone->m_roomViewCamera = true;
    clone->m_kept = source->m_kept;
    return clone;
}

void CCameraManager::RefreshRoomCameras() {
    const CRoom* room = Run_Room;
    if (room == nullptr) return;
    // Ids without a camera give null.
    m_roomViewSlots[0] = DefaultCameraId == -1 ? nullptr : GetCamera(DefaultCameraId);
    // The slots are filled one by one, so a lookup below must not find the
    // slot it is about to replace: clear them first.
    for (int n = 0; n < kRoomViewCount; ++n) m_roomViewSlots[1 + n] = nullptr;
    for (int n = 0; n < kRoomViewCount; ++n) {
        const int32_t id = room->m_views[n].cameraId;
        m_roomViewSlots[1 + n] = id == -1 ? nullptr : GetCamera(id);
    }
}

void CCameraManager::RoomStart() {
    if (m_scriptInstance == nullptr) {
        // Belongs to no object and stands in no list: only camera scripts see it.
        m_scriptInstance = Instance_Create(0, Object_Count(), false, 0, 0);
        // No list holds this instance, so the root is what keeps it from being collected.
        if (m_scriptInstance != nullptr) GCRootContainer_Add(m_scriptInstance);
    }
    RefreshRoomCameras();
}

void CCameraManager::RoomEnd() {
    if (m_scriptInstance != nullptr) {
        GCRootContainer_Remove(m_scriptInstance);
        // With the collector on, losing its root is enough; otherwise nothing else would free it.
        if (!GC_IsEnabled()) delete m_scriptInstance;
        m_scriptInstance = nullptr;
    }
    for (int32_t slot = 0; slot < m_capacity; ++slot) {
        CCamera* camera = m_cameras[slot];
        // DestroyCamera never resizes the table, so the loop may go on over it.
        if (camera != nullptr && camera->m_roomViewCamera && !camera->m_kept) DestroyCamera(camera->m_id);
    }
    for (CCamera*& slot : m_roomViewSlots) slot = nullptr;
}

// The table keeps its capacity, and new ids start from 0 again.
void CCameraManager::Clear() {
    for (int32_t slot = 0; slot < m_capacity; ++slot) {
        delete m_cameras[slot];
        m_cameras[slot] = nullptr;
    }
    for (CCamera*& slot : m_roomViewSlots) slot = nullptr;
    m_activeCamera = nullptr;
    if (m_scriptInstance != nullptr) {
        GCRootContainer_Remove(m_scriptInstance);
        if (!GC_IsEnabled()) delete m_scriptInstance;
    }
    m_scriptInstance = nullptr;
    m_internalDefault = nullptr;
    m_lastHit = -1;
}

// With no active camera the answer is true.
bool Camera_ActiveIsAxisAligned2D() {
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    return camera == nullptr || camera->IsAxisAligned2D();
}
