// The camera section of the game-save stream: the table's capacity, then per
// slot a presence word and the camera record. Script values travel as
// numbers only; a method value is written as -1 and does not survive.
#include <initializer_list>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Graphics/Camera.h"

namespace {

// Ids a save stream may bring back; far above what any game makes.
constexpr int32_t kMaxLoadedCameraId = 1 << 20;

void WriteS32(IBuffer* buffer, int32_t v) {
    RValue value;
    RValue_InitReal(&value, v);
    buffer->Write(BUFFER_S32, &value);
}

void WriteF32(IBuffer* buffer, float v) {
    RValue value;
    RValue_InitReal(&value, v);
    buffer->Write(BUFFER_F32, &value);
}

// Set when a read ran past the stream; the rest of the section is skipped.
bool s_readFailed = false;

double ReadNumber(IBuffer* buffer, int type) {
    RValue value;
    RValue_InitUndefined(&value);
    if (buffer->Read(type, &value) != BUFFER_OK) s_readFailed = true;
    const double v = RValue_IsNumber(&value) ? value.real : 0.0;
    RValue_Free(&value);
    return v;
}

int32_t ReadS32(IBuffer* buffer) { return static_cast<int32_t>(ReadNumber(buffer, BUFFER_S32)); }
float ReadF32(IBuffer* buffer) { return static_cast<float>(ReadNumber(buffer, BUFFER_F32)); }

void WriteMatrix(IBuffer* buffer, const Matrix44& m) {
    for (float f : m.m) WriteF32(buffer, f);
}

void ReadMatrix(IBuffer* buffer, Matrix44* m) {
    for (float& f : m->m) f = ReadF32(buffer);
}

int32_t ScriptWord(const RValue& value) {
    switch (value.kind & KIND_MASK) {
    case KIND_OBJECT: return IsMethodObject(value.obj) ? -1 : 0;
    case KIND_NUMBER:
    case KIND_BOOL: return static_cast<int32_t>(value.real);
    case KIND_INT32:
    case KIND_INT64:
    case KIND_REF: return value.v32;
    default: return 0;
    }
}

}  // namespace

void CCamera::SaveState(IBuffer* buffer) const {
    WriteS32(buffer, m_id);
    for (const Matrix44* m : {&m_projection, &m_view, &m_viewProjection, &m_invProjection, &m_invView,
                              &m_invViewProjection})
        WriteMatrix(buffer, *m);
    for (float f : {m_viewX, m_viewY, m_viewWidth, m_viewHeight, m_speedX, m_speedY, m_borderX, m_borderY, m_angle})
        WriteF32(buffer, f);
    WriteS32(buffer, m_target);
    WriteS32(buffer, ScriptWord(m_beginScript));
    WriteS32(buffer, ScriptWord(m_endScript));
    WriteS32(buffer, ScriptWord(m_updateScript));
    WriteS32(buffer, m_is2D ? 1 : 0);
    WriteS32(buffer, m_dirty ? 1 : 0);
}

void CCamera::LoadState(IBuffer* buffer) {
    m_id = ReadS32(buffer);
    for (Matrix44* m : {&m_projection, &m_view, &m_viewProjection, &m_invProjection, &m_invView, &m_invViewProjection})
        ReadMatrix(buffer, m);
    for (float* f : {&m_viewX, &m_viewY, &m_viewWidth, &m_viewHeight, &m_speedX, &m_speedY, &m_borderX, &m_borderY,
                     &m_angle})
        *f = ReadF32(buffer);
    m_target = ReadS32(buffer);
    for (RValue* v : {&m_beginScript, &m_endScript, &m_updateScript}) {
        RValue_Free(v);
        RValue_InitReal(v, ReadS32(buffer));
    }
    m_is2D = ReadS32(buffer) != 0;
    m_dirty = ReadS32(buffer) != 0;
}

void CCameraManager::SaveState(IBuffer* buffer) const {
    WriteS32(buffer, m_capacity);
    for (int32_t slot = 0; slot < m_capacity; ++slot) {
        const CCamera* camera = m_cameras[slot];
        WriteS32(buffer, camera != nullptr ? 1 : 0);
        if (camera != nullptr) camera->SaveState(buffer);
    }
}

void CCameraManager::LoadState(IBuffer* buffer) {
    for (int32_t slot = 0; slot < m_capacity; ++slot)
        if (m_cameras[slot] != nullptr) DestroyCamera(m_cameras[slot]->m_id);
    s_readFailed = false;
    const int32_t capacity = ReadS32(buffer);
    for (int32_t slot = 0; slot < capacity && !s_readFailed; ++slot) {
        if (ReadNumber(buffer, BUFFER_S32) <= 0.5) continue;
        CCamera* camera = new CCamera();
        camera->LoadState(buffer);
        // A damaged stream must not make the table grow without bound.
        if (s_readFailed || camera->m_id < 0 || camera->m_id >= kMaxLoadedCameraId) {
            delete camera;
            continue;
        }
        AddCameraAtId(camera, camera->m_id);
    }
}
