#pragma once
// Cameras: a rectangle of the room (position, size, angle) turned into view
// and projection matrices with their inverses and products, an optional
// followed instance or object with a border and a speed limit, and three
// script callbacks (begin, end, update). Every camera lives in the one
// camera manager, which hands out integer ids (the index of the camera's
// slot); scripts and views only ever hold those ids.
//
// Invariants: the derived matrices (view x projection and the three
// inverses) always match view and projection; `dirty` means the rectangle or
// angle changed and the matrices are rebuilt at the next apply, update or
// matrix query. Main thread only.
#include <cstdint>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Instance/ZZObjectBase.h"

class CCamera;
class CInstance;
class BufferStateStream;
struct RoomView;

// Keeps a camera's script values reachable for the collector once one of
// them is a method value; a GC root while its camera lives.
class Camera_GCProxy : public ZZObjectBase {
public:
    explicit Camera_GCProxy(CCamera* camera);
    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;

    CCamera* m_camera;
};

class CCamera {
public:
    CCamera();
    ~CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    int32_t GetId() const { return m_id; }
    float GetViewX() const { return m_viewX; }
    float GetViewY() const { return m_viewY; }
    float GetViewWidth() const { return m_viewWidth; }
    float GetViewHeight() const { return m_viewHeight; }
    float GetSpeedX() const { return m_speedX; }
    float GetSpeedY() const { return m_speedY; }
    float GetBorderX() const { return m_borderX; }
    float GetBorderY() const { return m_borderY; }
    float GetAngle() const { return m_angle; }
    int32_t GetTarget() const { return m_target; }
    // Plain writes: callers that move the view set the dirty flag themselves.
    void SetViewX(float v) { m_viewX = v; }
    void SetViewY(float v) { m_viewY = v; }
    void SetViewWidth(float v) { m_viewWidth = v; }
    void SetViewHeight(float v) { m_viewHeight = v; }
    void SetSpeedX(float v) { m_speedX = v; }
    void SetSpeedY(float v) { m_speedY = v; }
    void SetBorderX(float v) { m_borderX = v; }
    void SetBorderY(float v) { m_borderY = v; }
    void SetAngle(float v) { m_angle = v; }
    void SetTarget(int32_t v) { m_target = v; }
    void SetDirty(bool v) { m_dirty = v; }
    bool IsDirty() const { return m_dirty; }
    bool IsAxisAligned2D() const { return m_is2D; }
    // Orthographic: projection element 11 is exactly 0.
    bool IsOrthographic() const { return m_projection.m[11] == 0.0f; }

    Matrix44 GetViewMat() const { return m_view; }
    Matrix44 GetProjMat() const { return m_projection; }
    Matrix44 GetViewProjMat() const { return m_viewProjection; }
    Matrix44 GetInvViewMat() const { return m_invView; }
    Matrix44 GetInvProjMat() const { return m_invProjection; }
    Matrix44 GetInvViewProjMat() const { return m_invViewProjection; }
    // Store the matrix and recompute the derived ones and the 2D flag; the
    // dirty flag is left as it is.
    void SetViewMat(const Matrix44& m);
    void SetProjMat(const Matrix44& m);
    void UpdateAxisAlignedFlag();

    // View and projection around a centre point (the eye at z -16000 for
    // the orthographic form, at -viewWidth for the perspective one).
    void BuildOrthographic(float cx, float cy);
    void BuildPerspective(float cx, float cy);
    // Around the centre of the view rectangle, keeping the projection kind.
    void RebuildFromView();
    // One follow step: the update script, or following the target.
    void Update();
    // Makes the camera current on the device and sets the visible area.
    void Apply();

    void RunBeginScript() { RunScript(m_beginScript); }
    void RunEndScript() { RunScript(m_endScript); }
    // True when something ran (a method, or a script index other than -1).
    bool RunScript(const RValue& value);
    void SetBeginScript(const RValue* value) { StoreScript(m_beginScript, value, "camera_set_begin_script"); }
    void SetEndScript(const RValue* value) { StoreScript(m_endScript, value, "camera_set_end_script"); }
    void SetUpdateScript(const RValue* value) { StoreScript(m_updateScript, value, "camera_set_update_script"); }
    const RValue& GetBeginScript() const { return m_beginScript; }
    const RValue& GetEndScript() const { return m_endScript; }
    const RValue& GetUpdateScript() const { return m_updateScript; }

    // The six matrices, the view rectangle and the angle; nothing else.
    void CopyTransformsFrom(const CCamera& other);
    // Speeds, borders, target and angle besides the rectangle (clones and
    // camera_copy_transforms).
    void CopySettingsFrom(const CCamera& other);
    // One camera record of the game-save stream.
    void SaveState(BufferStateStream& stream) const;
    void LoadState(BufferStateStream& stream);
    // Lets go of the proxy and the three script values.
    void ReleaseScripts();

    Camera_GCProxy* m_proxy = nullptr;
    Matrix44 m_projection;
    Matrix44 m_view;
    Matrix44 m_viewProjection;
    Matrix44 m_invProjection;
    Matrix44 m_invView;
    Matrix44 m_invViewProjection;
    float m_viewX = 0, m_viewY = 0, m_viewWidth = 0, m_viewHeight = 0;
    float m_speedX = 0, m_speedY = 0;
    float m_borderX = 0, m_borderY = 0;
    float m_angle = 0;
    // An instance id (above 99999), an object index, or negative for none.
    int32_t m_target = -1;
    int32_t m_id = -1;
    RValue m_beginScript;
    RValue m_endScript;
    RValue m_updateScript;
    bool m_is2D = true;
    bool m_dirty = false;
    bool m_roomViewCamera = false;
    bool m_kept = false;

private:
    void RecomputeDerived();
    void StoreScript(RValue& slot, const RValue* value, const char* builtinName);
};

// Number of room-view slots: the default camera, then views 0 to 7.
constexpr int kCameraRoomViewSlots = 9;

class CCameraManager {
public:
    CCameraManager();
    ~CCameraManager();

    CCamera* CreateCamera();
    // Fast for the ids the frame uses: the last hit and the room's views.
    CCamera* GetCamera(int32_t id);
    int32_t FindIndex(int32_t id);
    CCamera* GetActiveCamera() const { return m_activeCamera; }
    CCamera* SetActiveCamera(int32_t id);
    // The fallback used to draw when no camera has the default id.
    CCamera* GetDefaultCamera();
    void DestroyCamera(int32_t id);
    // Puts a camera made elsewhere under an id (-1: the first free slot).
    void AddCameraAtId(CCamera* camera, int32_t id);
    CCamera* CreateFromRoomView(const RoomView& view);
    // A copy of a room definition's view camera for a live room; null when
    // no camera has the id.
    CCamera* CloneCamera(int32_t id);
    void RefreshRoomCameras();
    void RoomStart();
    void RoomEnd();
    void Clear();
    void SaveState(BufferStateStream& stream) const;
    // Loading in two steps, so that a saved game is checked whole before
    // anything changes: ReadState makes the saved cameras apart from the
    // table (false, and none kept, when the section is damaged); ApplyState
    // destroys every camera and puts the saved ones in their slots.
    static bool ReadState(BufferStateStream& stream, std::vector<CCamera*>* cameras);
    void ApplyState(std::vector<CCamera*>& cameras);

    int32_t Capacity() const { return m_capacity; }
    CInstance* ScriptInstance() const { return m_scriptInstance; }

private:
    bool Grow(int32_t capacity);

    CCamera* m_activeCamera = nullptr;
    CInstance* m_scriptInstance = nullptr;
    CCamera** m_cameras = nullptr;
    CCamera* m_roomViewSlots[kCameraRoomViewSlots] = {};
    int32_t m_capacity = 0;
    int32_t m_lastHit = -1;
    CCamera* m_internalDefault = nullptr;
};

extern CCameraManager g_CameraManager;
// The id camera_get_default answers; set at game load, changed only by
// camera_set_default.
extern int32_t DefaultCameraId;

// Accepts a number, int32, int64, bool, method value or script reference;
// anything else is reported as "%s :: invalid script reference".
bool CheckScriptReference(const RValue* value, const char* builtinName);

// ---- Showing a rectangle, with the cache of finished 2D transforms ----
// Makes the camera show (x, y, w, h) at the angle and applies it; null: nothing.
void Camera_SetView2D(CCamera* camera, float x, float y, float w, float h, float angle);
// The default camera: the one with DefaultCameraId, else the manager's fallback.
CCamera* Room_GetDefaultCamera();
// Shows the rectangle through the default camera and makes it active;
// returns the camera that was active before.
CCamera* Room_UseDefaultCamera2D(float x, float y, float w, float h, float angle);
// At game load: a new camera becomes the default one.
void Room_InitDefaultCamera();
// The frame count the cache stamps its entries with (frames whose drawing ended).
extern int32_t CameraCache_FrameCount;
// Empties the cache (start-up and tests).
void CameraCache_Reset();
