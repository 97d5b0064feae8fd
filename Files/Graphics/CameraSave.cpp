// The camera section of the game-save stream: the table's capacity, then per
// slot a presence word and the camera record. Script values travel as
// numbers only; a method value is written as -1 and does not survive.
#include <initializer_list>

#include "Files/Buffer/Buffer_StateStream.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/DoubleTrunc.h"
#include "Files/Graphics/Camera.h"

namespace {

// Ids a save stream may bring back; far above what any game makes.
constexpr int32_t kMaxLoadedCameraId = 1 << 20;
// The bytes of the smallest camera record: 112 four-byte values.
constexpr int32_t kCameraRecordBytes = 112 * 4;

void WriteMatrix(BufferStateStream& stream, const Matrix44& m) {
    for (float f : m.m) stream.F32(f);
}

void ReadMatrix(BufferStateStream& stream, Matrix44* m) {
    for (float& f : m->m) f = stream.ReadF32();
}

int32_t ScriptWord(const RValue& value) {
    switch (value.kind & KIND_MASK) {
    case KIND_OBJECT: return IsMethodObject(value.obj) ? -1 : 0;
    case KIND_NUMBER:
    case KIND_BOOL: return Double_TruncToInt32(value.real);
    case KIND_INT32:
    case KIND_INT64:
    case KIND_REF: return value.v32;
    default: return 0;
    }
}

void DeleteAll(std::vector<CCamera*>& cameras) {
    for (CCamera* camera : cameras) delete camera;
    cameras.clear();
}

}  // namespace

void CCamera::SaveState(BufferStateStream& stream) const {
    stream.S32(m_id);
    for (const Matrix44* m : {&m_projection, &m_view, &m_viewProjection, &m_invProjection, &m_invView,
                              &m_invViewProjection})
        WriteMatrix(stream, *m);
    for (float f : {m_viewX, m_viewY, m_viewWidth, m_viewHeight, m_speedX, m_speedY, m_borderX, m_borderY, m_angle})
        stream.F32(f);
    stream.S32(m_target);
    stream.S32(ScriptWord(m_beginScript));
    stream.S32(ScriptWord(m_endScript));
    stream.S32(ScriptWord(m_updateScript));
    stream.Flag(m_is2D);
    stream.Flag(m_dirty);
}

void CCamera::LoadState(BufferStateStream& stream) {
    m_id = stream.ReadS32();
    for (Matrix44* m : {&m_projection, &m_view, &m_viewProjection, &m_invProjection, &m_invView, &m_invViewProjection})
        ReadMatrix(stream, m);
    for (float* f : {&m_viewX, &m_viewY, &m_viewWidth, &m_viewHeight, &m_speedX, &m_speedY, &m_borderX, &m_borderY,
                     &m_angle})
        *f = stream.ReadF32();
    m_target = stream.ReadS32();
    for (RValue* v : {&m_beginScript, &m_endScript, &m_updateScript}) {
        RValue_Free(v);
        RValue_InitReal(v, stream.ReadS32());
    }
    m_is2D = stream.ReadS32() != 0;
    m_dirty = stream.ReadS32() != 0;
}

void CCameraManager::SaveState(BufferStateStream& stream) const {
    stream.S32(m_capacity);
    for (int32_t slot = 0; slot < m_capacity; ++slot) {
        const CCamera* camera = m_cameras[slot];
        stream.Flag(camera != nullptr);
        if (camera != nullptr) camera->SaveState(stream);
    }
}

bool CCameraManager::ReadState(BufferStateStream& stream, std::vector<CCamera*>* cameras) {
    const int32_t capacity = stream.ReadCount(4);
    for (int32_t slot = 0; slot < capacity && stream.Ok(); ++slot) {
        if (!stream.ReadFlag()) continue;
        if (stream.BytesLeft() < kCameraRecordBytes) {
            stream.Fail();
            break;
        }
        auto* camera = new CCamera();
        camera->LoadState(stream);
        cameras->push_back(camera);
        // A damaged stream must not make the table grow without bound.
        if (camera->m_id < 0 || camera->m_id >= kMaxLoadedCameraId) stream.Fail();
    }
    if (stream.Ok()) return true;
    DeleteAll(*cameras);
    return false;
}

void CCameraManager::ApplyState(std::vector<CCamera*>& cameras) {
    for (int32_t slot = 0; slot < m_capacity; ++slot)
        if (m_cameras[slot] != nullptr) DestroyCamera(m_cameras[slot]->m_id);
    for (CCamera* camera : cameras) AddCameraAtId(camera, camera->m_id);
    cameras.clear();
}
