// One camera: its matrices, following a target, applying it to the device
// and its script callbacks.
#include "Files/Graphics/Camera.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "Files/Code/CScriptRef.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RefKind.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/View.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Script/Script_Main.h"

namespace {

// Pi / 180 with the sign turned: 90 degrees becomes about -1.5708.
constexpr float kDegToRadNegated = -0.017453292f;
// Half of kFar, so the room plane at z 0 lies in the middle of the orthographic depth range.
constexpr float kOrthoEyeDistance = -16000.0f;
constexpr float kFar = 32000.0f;
// Instances a camera passes over when it looks for its target.
constexpr uint32_t kNotFollowed = INSTFLAG_MARKED | INSTFLAG_DEACTIVATED | INSTFLAG_DESTROY_PENDING;

// The look-at view of a camera whose eye sits at (cx, cy, eyeZ) looking
// straight at the room plane, turned by the angle.
void BuildView(Matrix44* out, float cx, float cy, float eyeZ, float angle) {
    // Eye and target share x and y, so the up vector alone carries the turn: angle 0 gives (0, 1,
    // 0), angle 90 gives about (-1, 0, 0).
    const float a = angle * kDegToRadNegated;
    const float eye[3] = {cx, cy, eyeZ}, target[3] = {cx, cy, 0.0f}, up[3] = {std::sin(a), std::cos(a), 0.0f};
    Matrix_BuildLookAt(out, eye, target, up);
}

// Exactly 0; a NaN is not.
bool IsZero(float v) { return v == 0.0f; }

// The instance the camera follows, or null.
CInstance* FindTarget(int32_t target) {
    if (target < 0) return nullptr;
    // Numbers from 100000 up are instance ids and smaller ones object indices. A flagged instance
    // named by id gives null, and no other instance is tried.
    if (target > 99999) {
        CInstance* instance = InstanceIdMap_Find(target);
        if (instance == nullptr || (instance->m_Instflags & kNotFollowed) != 0) return nullptr;
        return instance;
    }
    CObject* object = ObjectMap_Find(target);
    if (object == nullptr) return nullptr;
    // The first instance that passes the flag test wins, so the list order decides between
    // several.
    for (CObjectInstanceNode* node = object->m_InstancesRecursive.first; node != nullptr; node = node->next) {
        CInstance* instance = node->instance;
        if (instance != nullptr && (instance->m_Instflags & kNotFollowed) == 0) return instance;
    }
    return nullptr;
}

// One axis of the follow step: keep the point `border` inside the view,
// or centre on it when the borders overlap.
float FollowAxis(float p, float view, float size, float border) {
    // With p 500, size 640 and border 320 the view centres at 180. With border 32 and the view at
    // 0, p 620 moves it to 620 + 32 - 640 = 12, and p 300 leaves it alone.
    if (2.0f * border >= size) return p - size * 0.5f;
    if (view > p - border) return p - border;
    if (p + border > view + size) return p + border - size;
    return view;
}

// The largest step the speed allows; a negative or NaN speed is no limit.
float LimitStep(float next, float current, float speed) {
    // Written as a negated test so that NaN takes this exit too. From 100 towards 130 at speed 4
    // the result is 104; speed 0 holds the axis still.
    if (!(speed >= 0.0f)) return next;
    if (next < current && current - next > speed) next = current - speed;
    if (next > current && next - current > speed) next = current + speed;
    return next;
}

}  // namespace

// ---- Collector proxy ----

Camera_GCProxy::Camera_GCProxy(CCamera* camera) : ZZObjectBase(0, KIND_UNSET), m_camera(camera) {
    // The slot has to exist before the generation's range can be stretched to cover it. Being a
    // root keeps the proxy alive until ReleaseScripts takes it out.
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
    objectKind = OBJKIND_GCPROXY;
    GCRootContainer_Add(this);
}

// The camera's script values are marked through the proxy, with the proxy as their owner. m_camera
// is null once the camera has let go, and then only the base part is marked.
bool Camera_GCProxy::Mark(uint32_t* bits, int32_t bitCount) {
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    if (m_camera != nullptr) {
        GC_MarkValue(&m_camera->m_beginScript, this);
        GC_MarkValue(&m_camera->m_endScript, this);
        GC_MarkValue(&m_camera->m_updateScript, this);
    }
    return true;
}

void Camera_GCProxy::Free() {
    FreeContents(this, nullptr);
    delete this;
}

void Camera_GCProxy::FreeDeferred(DeferredFreeList* list) {
    FreeContents(this, list);
    delete this;
}

// Numbers pass by kind alone, whether or not a script has that index, so -1 is accepted. Objects
// must be methods and refs must be of the script kind.
bool CheckScriptReference(const RValue* value, const char* builtinName) {
    switch (value->kind & KIND_MASK) {
    case KIND_NUMBER:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_BOOL: return true;
    case KIND_OBJECT:
        if (IsMethodObject(value->obj)) return true;
        break;
    case KIND_REF:
        if (RValue_RefKindOf(value) == REFKIND_SCRIPT) return true;
        break;
    default: break;
    }
    ErrorHook_Report("%s :: invalid script reference", builtinName);
    return false;
}

// ---- The camera ----

CCamera::CCamera() {
    // All six start as identity, so the products and inverses agree with each other before the
    // first build.
    for (Matrix44* m : {&m_projection, &m_view, &m_viewProjection, &m_invProjection, &m_invView, &m_invViewProjection})
        Matrix_Identity(m);
    for (RValue* v : {&m_beginScript, &m_endScript, &m_updateScript}) RValue_InitReal(v, -1);
}

CCamera::~CCamera() { ReleaseScripts(); }

// Matrix_Invert works in place, so each inverse starts as a copy. The product must be formed
// before it is copied for its own inverse.
void CCamera::RecomputeDerived() {
    Matrix_Multiply(&m_viewProjection, &m_view, &m_projection);
    m_invView = m_view;
    Matrix_Invert(&m_invView);
    m_invProjection = m_projection;
    Matrix_Invert(&m_invProjection);
    m_invViewProjection = m_viewProjection;
    Matrix_Invert(&m_invViewProjection);
    UpdateAxisAlignedFlag();
}

// Tests for exact zeros in the terms that mix depth with x, y or w, or x with y in the projection.
// A view turned about the z axis still passes, since its x and y terms are not tested.
void CCamera::UpdateAxisAlignedFlag() {
    const float* p = m_projection.m;
    const float* v = m_view.m;
    m_is2D = IsZero(p[1]) && IsZero(p[2]) && IsZero(p[4]) && IsZero(p[6]) && IsZero(p[8]) && IsZero(p[9]) &&
             IsZero(p[11]) && IsZero(v[2]) && IsZero(v[6]);
}

// Only the matrices change: position, size and angle keep their values and are not worked out from
// the matrix.
void CCamera::SetViewMat(const Matrix44& m) {
    m_view = m;
    RecomputeDerived();
}

void CCamera::SetProjMat(const Matrix44& m) {
    m_projection = m;
    RecomputeDerived();
}

// The eye is 16000 from the room plane and the depth range runs from 0 to 32000, so z from -16000
// to 16000 fits.
void CCamera::BuildOrthographic(float cx, float cy) {
    BuildView(&m_view, cx, cy, kOrthoEyeDistance, m_angle);
    Matrix_BuildOrtho(&m_projection, m_viewWidth, m_viewHeight, 0.0f, kFar);
    RecomputeDerived();
    m_dirty = false;
}

// The eye stands one view width from the room plane. For an 800 by 600 view the height is -600 /
// 800 = -0.75, which spans 600 at distance 800 with y negated. A zero width gives height 0 instead
// of a division by zero.
void CCamera::BuildPerspective(float cx, float cy) {
    BuildView(&m_view, cx, cy, -m_viewWidth, m_angle);
    // Width 1 at distance 1 frames exactly viewWidth at the room plane.
    const float height = m_viewWidth != 0.0f ? -m_viewHeight / m_viewWidth : 0.0f;
    Matrix_BuildPerspective(&m_projection, 1.0f, height, 1.0f, kFar);
    RecomputeDerived();
    m_dirty = false;
}

// The position is the view's corner while the builders take its centre: x 100 with width 640 gives
// 420.
void CCamera::RebuildFromView() {
    const float cx = m_viewX + m_viewWidth * 0.5f, cy = m_viewY + m_viewHeight * 0.5f;
    if (!IsOrthographic())
        BuildPerspective(cx, cy);
    else
        BuildOrthographic(cx, cy);
}

// An update script that runs replaces the whole follow step. A pending rebuild is still done at
// the end in either case.
void CCamera::Update() {
    if (!RunScript(m_updateScript)) {
        if (CInstance* instance = FindTarget(m_target)) {
            if ((instance->m_Instflags & INSTFLAG_BBOX_DIRTY) != 0) instance->ComputeBoundingBox();
            // Following works from whole positions, so movement within one unit does not shift the
            // view.
            const float px = std::floor(instance->i_x), py = std::floor(instance->i_y);
            float nx = std::max(0.0f, FollowAxis(px, m_viewX, m_viewWidth, m_borderX));
            float ny = std::max(0.0f, FollowAxis(py, m_viewY, m_viewHeight, m_borderY));
            // The room clamp comes last: a view wider than the room ends up
            // at a negative position.
            if (const CRoom* room = Run_Room) {
                // In a room 1000 wide, a view of 640 wanted at 400 ends at 360. In a room 500
                // wide, 0 becomes -140.
                if (nx + m_viewWidth > static_cast<float>(room->m_width))
                    nx = static_cast<float>(room->m_width) - m_viewWidth;
                if (ny + m_viewHeight > static_cast<float>(room->m_height))
                    ny = static_cast<float>(room->m_height) - m_viewHeight;
            }
            // The limit is measured from the old position after both clamps, so a view outside the
            // room returns at its speed and may stay outside for several updates.
            nx = LimitStep(nx, m_viewX, m_speedX);
            ny = LimitStep(ny, m_viewY, m_speedY);
            m_viewX = nx;
            m_viewY = ny;
            const float cx = nx + m_viewWidth * 0.5f, cy = ny + m_viewHeight * 0.5f;
            if (!IsOrthographic())
                BuildPerspective(cx, cy);
            else
                BuildOrthographic(cx, cy);
        }
    }
    // The builders clear m_dirty, so this does nothing after a follow step. It serves a camera
    // that has no target or whose script ran.
    if (m_dirty) RebuildFromView();
}

// Settings may have changed since the last Update, so the matrices are brought up to date before
// they are handed on.
void CCamera::Apply() {
    if (m_dirty) RebuildFromView();
    GR_SetViewFromMatrices(&m_view, &m_projection, &m_invView, &m_invViewProjection);
    // The flip is made on a copy: m_projection and the matrices derived from it keep their
    // orientation for every target.
    Matrix44 projection = m_projection;
    // The window's back buffer has y growing the other way after projection:
    // the projection times diag(1, -1, 1, 1) negates its y column.
    if (Graphics::GetTargetOrientation() > 0)
        for (int row = 0; row < 4; ++row) projection.m[4 * row + 1] = -projection.m[4 * row + 1];
    Graphics::SetMatrix(MATRIX_VIEW, &m_view);
    Graphics::SetMatrix(MATRIX_PROJECTION, &projection);
}

// While the script runs, Current_Event_Object holds the camera's id, and the old value is put back
// afterwards. The script's result is dropped; only whether it ran is returned.
bool CCamera::RunScript(const RValue& value) {
    const int32_t savedEventObject = Current_Event_Object;
    Current_Event_Object = m_id;
    CInstance* instance = g_CameraManager.ScriptInstance();
    RValue result;
    RValue_InitUndefined(&result);
    const bool ran = Script_RunValue(value, instance, instance, 0, nullptr, &result);
    RValue_Free(&result);
    Current_Event_Object = savedEventObject;
    return ran;
}

void CCamera::StoreScript(RValue& slot, const RValue* value, const char* builtinName) {
    CheckScriptReference(value, builtinName);
    // A method is a collected object, so the first one stored brings the proxy into being. It then
    // stays until ReleaseScripts, even if plain numbers replace the method.
    if (RValue_IsMethod(value) && m_proxy == nullptr) m_proxy = new Camera_GCProxy(this);
    if (m_proxy != nullptr) {
        GCTempRoot root(m_proxy);
        RValue_Free(&slot);
        RValue_CopyInto(&slot, value);
    } else {
        RValue_Free(&slot);
        RValue_CopyInto(&slot, value);
    }
}

void CCamera::ReleaseScripts() {
    if (m_proxy != nullptr) {
        // The link is cut before the proxy leaves the roots. The proxy is not deleted here, so it
        // can outlive the camera and must not reach it when marked.
        m_proxy->m_camera = nullptr;
        GCRootContainer_Remove(m_proxy);
        m_proxy = nullptr;
    }
    for (RValue* v : {&m_beginScript, &m_endScript, &m_updateScript}) {
        RValue_Free(v);
        // Leaving the slots undefined gives a later release or store a valid value to free.
        RValue_InitUndefined(v);
    }
}

// Products and inverses are copied along with their sources, so nothing is recomputed. Speeds,
// borders, target and scripts stay this camera's own.
void CCamera::CopyTransformsFrom(const CCamera& other) {
    m_projection = other.m_projection;
    m_view = other.m_view;
    m_viewProjection = other.m_viewProjection;
    m_invProjection = other.m_invProjection;
    m_invView = other.m_invView;
    m_invViewProjection = other.m_invViewProjection;
    m_viewX = other.m_viewX;
    m_viewY = other.m_viewY;
    m_viewWidth = other.m_viewWidth;
    m_viewHeight = other.m_viewHeight;
    m_angle = other.m_angle;
}

// Takes the numbers without the matrices, which follow the new values only when they are next
// rebuilt. Target and scripts are not taken over.
void CCamera::CopySettingsFrom(const CCamera& other) {
    m_viewX = other.m_viewX;
    m_viewY = other.m_viewY;
    m_viewWidth = other.m_viewWidth;
    m_viewHeight = other.m_viewHeight;
    m_speedX = other.m_speedX;
    m_speedY = other.m_speedY;
    m_borderX = other.m_borderX;
    m_borderY = other.m_borderY;
    m_angle = other.m_angle;
}
