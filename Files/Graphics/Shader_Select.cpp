// Which user shader draws: the pending one asked for last and the current one
// the back end uses. Applying a shader cuts the batch first, so everything
// batched before keeps the shader it was batched with, and hands the engine's
// matrices and lights to the new shader.
#include <cstring>

#include "Files/Base/ErrorHook.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/GraphicsShaders.h"
#include "Files/Graphics/Lights.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/Shader.h"

namespace {

CShader* s_pending = nullptr;
CShader* s_current = nullptr;
bool s_dirty = false;

void SendMatrices(const CShader* shader) {
    float all[MATRIX_COUNT * 16];
    for (int i = 0; i < MATRIX_COUNT; ++i) {
        const Matrix44 m = Graphics::GetMatrix(i);
        std::memcpy(all + i * 16, m.m, sizeof m.m);
    }
    Graphics::Shader_SetUniformMatrixArray(shader->matricesHandle, MATRIX_COUNT, all);
}

}  // namespace

CShader* Shader_Pending() { return s_pending; }
CShader* Shader_Current() { return s_current; }
bool Shader_IsDirty() { return s_dirty; }

void Shader_SetPending(CShader* shader) {
    if (shader == s_pending) return;
    s_dirty = shader != s_current;
    s_pending = shader;
}

void Shader_ApplyPending() {
    Graphics::Flush();
    s_dirty = false;
    s_current = s_pending;
    Graphics::Shader_Set(s_current);
    // In use at once, so that the uniforms below reach the new program.
    Graphics::ApplyPendingProgram();
    if (s_current == nullptr) {
        Graphics::SetBatchStage(0);
        return;
    }
    Graphics::SetBatchStage(s_current->baseTextureStage > 0 ? s_current->baseTextureStage : 0);
    SendMatrices(s_current);
    Shader_UploadBuiltinUniforms();
}

void Shader_Set(int32_t id) {
    CShader* shader = nullptr;
    if (id != -1) {
        if (id < 0 || id >= Shader_Count()) {
            ErrorHook_Report("Illegal shader handle");
            return;
        }
        shader = Shader_Get(id);
    }
    Shader_SetPending(shader);
    if (s_dirty) Shader_ApplyPending();
}

void Shader_Reset() {
    Graphics::Flush();
    Shader_Set(-1);
}

void Shader_UploadBuiltinUniforms() {
    const CShader* shader = s_current;
    if (shader == nullptr) return;
    const uint32_t ambient = g_ScriptAmbientColour;
    float ambientColour[4];
    for (int i = 0; i < 4; ++i) ambientColour[i] = static_cast<float>((ambient >> (8 * i)) & 0xFF) / 255.0f;
    float direction[SCRIPT_LIGHT_COUNT * 4], colour[SCRIPT_LIGHT_COUNT * 4], posRange[SCRIPT_LIGHT_COUNT * 4];
    for (int l = 0; l < SCRIPT_LIGHT_COUNT; ++l) {
        const ScriptLight& light = g_ScriptLights[l];
        for (int i = 0; i < 4; ++i) {
            direction[l * 4 + i] = light.direction[i];
            // Disabled lights send black.
            colour[l * 4 + i] = light.colour[i] * light.enabled;
            posRange[l * 4 + i] = light.posRange[i];
        }
    }
    Graphics::Shader_SetUniformFArray(shader->ambientColourHandle, 4, ambientColour);
    Graphics::Shader_SetUniformFArray(shader->lightsDirectionHandle, SCRIPT_LIGHT_COUNT * 4, direction);
    Graphics::Shader_SetUniformFArray(shader->lightsColourHandle, SCRIPT_LIGHT_COUNT * 4, colour);
    Graphics::Shader_SetUniformFArray(shader->lightsPosRangeHandle, SCRIPT_LIGHT_COUNT * 4, posRange);
    const double enabled = g_ScriptLightingEnabled ? 1 : 0;
    Graphics::Shader_SetUniformI(shader->lightingEnabledHandle, 1, &enabled);
}
