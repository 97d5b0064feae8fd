// A filter's drawing around its layer. In single-layer mode the layer is
// drawn into a temporary surface, which is then composited through the
// filter's shader onto the target it would have gone to. Otherwise the
// whole current target is copied through the shader into a temporary
// surface and back once the layer is drawn.
#include <cmath>
#include <vector>

#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/GraphicsShaders.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Shader.h"
#include "Files/Graphics/Surface.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/EventType.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Run/Run.h"
#include "Files/Shader/EffectsManager.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"

namespace {

// Runs a filter's shader through a pair of calls around a layer's drawing in the normal draw
// event. FilterHost_LayerBegin redirects the layer into a pooled surface when the host asks for it
// and notes that surface in m_tempSurface. FilterHost_LayerEnd reads the field to choose between
// compositing that surface and copying the target out and back. The matrices saved by the first
// call are put back by the second, which also pops the render state the first one pushed. The
// helpers send time, sizes and the host's member values as uniforms.
constexpr uint32_t kWhite = 0xFFFFFF;

bool InDrawEvent() { return Current_Event_Type == EVENT_DRAW && Current_Event_Number == EVENT_DRAW_NORMAL; }

bool SingleLayer(FilterHost* host) {
    // A host without the member counts as not single-layer, so its layer is drawn straight to the
    // current target.
    const RValue* flag = host->FindMember(EFFECT_SINGLE_LAYER_MEMBER);
    return flag != nullptr && RValue_ToBool(flag);
}

void SetIdentityMatrices() {
    Matrix44 identity;
    Matrix_Identity(&identity);
    Graphics::SetMatrix(MATRIX_WORLD, &identity);
    Graphics::SetMatrix(MATRIX_VIEW, &identity);
    Graphics::SetMatrix(MATRIX_PROJECTION, &identity);
    // Every direct write of the world matrix in this code is followed by this call; keep the two
    // together when adding another.
    GR_MarkWorldMatrixDirty();
}

// Gives the default camera the saved view and projection and applies it.
void ApplySavedCamera(const FilterHost* host) {
    // The world matrix is set directly because the camera takes just the view and projection.
    // Without a default camera those two stay as they are.
    Graphics::SetMatrix(MATRIX_WORLD, &host->m_savedWorld);
    GR_MarkWorldMatrixDirty();
    if (CCamera* camera = Room_GetDefaultCamera()) {
        camera->SetViewMat(host->m_savedView);
        camera->SetProjMat(host->m_savedProjection);
        camera->Apply();
    }
}

// Draws a w x h surface over the whole current target in clip space.
void DrawOverTarget(int32_t surface, int32_t w, int32_t h) {
    // With identity matrices the target spans -1 to 1 on both axes. For w = 320 the x scale is
    // 2/320, so x runs from -1 to 1. With s = 1 y starts at 1 and steps down to -1; with s = -1 it
    // starts at -1 and steps up to 1, which turns the picture over for the other orientation.
    const float s = static_cast<float>(Graphics::GetTargetOrientation());
    GR_Surface_DrawExt(surface, kWhite, -1.0f, s, 2.0f / static_cast<float>(w), -2.0f * s / static_cast<float>(h), 0,
                       1.0f);
    // Flushed here because the callers change the shader, target and matrices right after the
    // draw.
    Graphics::Flush();
}

void SendUniform(int32_t handle, double a, double b) {
    const double values[2] = {a, b};
    Graphics::Shader_SetUniformF(handle, 2, values);
}

void SendUniform(int32_t handle, double a) { Graphics::Shader_SetUniformF(handle, 1, &a); }

// A sprite's first frame on the parameter's texture stage, with its size
// and texel size and the sampler states the parameter's options ask for.
void SendSampler(const FilterHost* host, const EffectParameterDef& p, size_t i, const RValue* value) {
    // For a sampler parameter the handle is the texture stage. m_paramDimensions and
    // m_paramTexelSizes are read with the same index, so they must run parallel to m_paramHandles.
    const int32_t stage = host->m_paramHandles[i];
    const CSprite* sprite = Sprite_Get(RValue_ToInt32(value));
    if (sprite == nullptr || sprite->kind == SPRITE_VECTOR || sprite->kind == SPRITE_SKELETON || stage < 0) return;
    int32_t textureId = -1;
    if (sprite->pageEntries != nullptr) {
        // A null first entry leaves textureId at -1: no texture is set then, but the sizes and
        // sampler states below are still sent.
        if (const TPE* entry = sprite->pageEntries[0]) textureId = entry->textureId;
    } else {
        textureId = static_cast<int32_t>(sprite->GetFrameTexture(0));
    }
    // Pending draws are flushed before the stage's texture changes under them.
    Graphics::Flush();
    if (textureId >= 0 && GR_Texture_EnsureLoaded(textureId, false, false, false, true)) {
        if (TexturePage* page = GR_Texture_Get(textureId, false, false, false, true))
            Graphics::SetTexture(stage, page->texture);
    }
    const double w = sprite->width, h = sprite->height;
    SendUniform(host->m_paramDimensions[i], w, h);
    // A 64 x 32 sprite sends 0.015625 and 0.03125; a zero side sends 0 instead of dividing by it.
    SendUniform(host->m_paramTexelSizes[i], w != 0 ? 1.0 / w : 0.0, h != 0 ? 1.0 / h : 0.0);
    const uint32_t address = p.repeat ? 0 : 1;
    const uint32_t filter = p.filter ? 1 : 0;
    g_RenderStateManager.SetSamplerState(stage, rs::ADDRESSU, address);
    g_RenderStateManager.SetSamplerState(stage, rs::ADDRESSV, address);
    g_RenderStateManager.SetSamplerState(stage, rs::MAGFILTER, filter);
    g_RenderStateManager.SetSamplerState(stage, rs::MINFILTER, filter);
}

void SendParameters(FilterHost* host, double seconds) {
    const EffectDefinition* definition = host->m_definition;
    // The handles are looked up by parameter index, so a host whose handle list does not match the
    // definition's count sends nothing.
    if (definition == nullptr || host->m_paramHandles.size() != static_cast<size_t>(definition->paramCount)) return;
    for (int32_t i = 0; i < definition->paramCount; ++i) {
        const EffectParameterDef& p = definition->params[i];
        const RValue* value = p.name != nullptr ? host->FindMember(p.name) : nullptr;
        // A parameter the host has no member for is skipped, and its uniform keeps whatever value
        // it had.
        if (value == nullptr) continue;
        const int32_t handle = host->m_paramHandles[static_cast<size_t>(i)];
        const bool integral = p.type == EFFECT_PARAM_INT || p.type == EFFECT_PARAM_BOOL;
        if (RValue_IsArray(value)) {
            RValueArray* array = value->arr;
            const int32_t n = array != nullptr ? array->length : 0;
            if (integral) {
                // The four spare zero elements keep data() pointing at real storage even when the
                // array is null or empty and n is 0.
                std::vector<int32_t> items(static_cast<size_t>(n) + 4, 0);
                for (int32_t k = 0; k < n; ++k) items[static_cast<size_t>(k)] = RValue_ToInt32(array->ElementAt(k));
                Graphics::Shader_SetUniformIArray(handle, n, items.data());
            } else if (p.type == EFFECT_PARAM_FLOAT) {
                std::vector<float> items(static_cast<size_t>(n) + 4, 0.0f);
                for (int32_t k = 0; k < n; ++k)
                    items[static_cast<size_t>(k)] = static_cast<float>(
                        Effect_TimeModulate(RValue_ToReal(array->ElementAt(k)), p.period, seconds));
                Graphics::Shader_SetUniformFArray(handle, n, items.data());
            }
            // Arrays end here whatever their type: those that are neither integral nor float are
            // not sent.
            continue;
        }
        if (integral) {
            const double v = RValue_ToInt32(value);
            Graphics::Shader_SetUniformI(handle, 1, &v);
        } else if (p.type == EFFECT_PARAM_FLOAT) {
            SendUniform(handle, Effect_TimeModulate(RValue_ToReal(value), p.period, seconds));
        } else if (p.type == EFFECT_PARAM_SAMPLER) {
            SendSampler(host, p, static_cast<size_t>(i), value);
        }
    }
}

// The port of the view being drawn, in window pixels.
void ScissorToPort() {
    const CRoom* room = Run_Room;
    if (room == nullptr) return;
    // An index outside the view range, or a room with views off, falls back to view 0. A port 320
    // wide at a scale of 1.5 gives a scissor 480 wide, with fractions cut off.
    const int32_t index = room->m_viewsEnabled && Graphics_ViewCurrent >= 0 && Graphics_ViewCurrent < kRoomViewCount
                              ? Graphics_ViewCurrent
                              : 0;
    const RoomView& port = room->m_views[index];
    Graphics::SetScissor(static_cast<int>(static_cast<float>(port.portX) * Room_PortScaleX),
                         static_cast<int>(static_cast<float>(port.portY) * Room_PortScaleY),
                         static_cast<int>(static_cast<float>(port.portW) * Room_PortScaleX),
                         static_cast<int>(static_cast<float>(port.portH) * Room_PortScaleY));
}

}  // namespace

double Effect_TimeModulate(double value, float period, double seconds) {
    const double k = std::fabs(std::trunc(value));
    // The whole part of the value is the number of cycles per period. A value of 2 with period 10
    // at 6 seconds has a span of 5, is 1 second into it and gives 0.2; -2.5 gives -0.2. With no
    // period, or a value between -1 and 1, the value passes through unchanged.
    if (period <= 0 || k < 1) return value;
    const double span = static_cast<double>(period) / k;
    const double phase = std::fmod(seconds, span) / span;
    return value > 0 ? phase : -phase;
}

void FilterHost_LayerBegin(FilterHost* host) {
    if (!InDrawEvent() || !SingleLayer(host)) return;
    int32_t w = 0, h = 0;
    const int32_t target = GR_Surface_GetTarget();
    if (target != -1) {
        w = GR_Surface_GetWidth(target);
        h = GR_Surface_GetHeight(target);
    } else {
        GR_GetScreenSize(&w, &h);
    }
    const int32_t surface = g_EffectsManager.AcquireTempSurface(w, h);
    // With no surface to draw into, m_tempSurface is left alone and nothing has been changed yet,
    // so the layer goes to the current target.
    if (surface < 0) return;
    host->m_tempSurface = surface;
    // Read before the target changes, since ApplySavedCamera puts them back after the switch here
    // and again in FilterHost_LayerEnd.
    host->m_savedWorld = Graphics::GetMatrix(MATRIX_WORLD);
    host->m_savedView = Graphics::GetMatrix(MATRIX_VIEW);
    host->m_savedProjection = Graphics::GetMatrix(MATRIX_PROJECTION);
    if (Graphics::GetTargetOrientation() != -1) {
        // Drawn to the back buffer the projection carries the flip that a
        // surface target does not want.
        Matrix44 flip;
        // An identity with -1 as its y scale negates y and nothing else. The product is written
        // over m_savedProjection, so the input is a separate copy.
        Matrix_Identity(&flip);
        flip.m[5] = -1;
        Matrix44 projection = host->m_savedProjection;
        Matrix_Multiply(&host->m_savedProjection, &projection, &flip);
    }
    if (!GR_Surface_SetTarget(0, surface, -1)) {
        g_EffectsManager.ReleaseTempSurface(surface);
        // Marks the layer as not captured; otherwise FilterHost_LayerEnd would pop a render state
        // that was not pushed.
        host->m_tempSurface = -1;
        return;
    }
    GR_Draw_Clear(0);
    ApplySavedCamera(host);
    RenderStateManager& states = g_RenderStateManager;
    // Popped by FilterHost_LayerEnd when it finds m_tempSurface set, so the two must stay paired.
    states.PushState();
    // The surface accumulates the layer's coverage in its alpha.
    if (states.GetRenderState(rs::SEPALPHAENABLE) == 0 && states.GetRenderState(rs::SRCBLEND) == 5 &&
        states.GetRenderState(rs::DESTBLEND) == 6) {
        // Reached just when no separate alpha blend is on and the colour factors are the two
        // tested for; other blend setups are kept as they are.
        states.SetRenderState(rs::SEPALPHAENABLE, 1);
        states.SetRenderState(rs::SRCBLENDALPHA, 8);
        states.SetRenderState(rs::DESTBLENDALPHA, 2);
    }
}

void FilterHost_LayerEnd(FilterHost* host) {
    if (!InDrawEvent()) return;
    // In single-layer mode this is the temporary surface, otherwise the target the layer was drawn
    // to. Either way it is the picture the shader reads, so with no surface bound there is nothing
    // to filter.
    const int32_t captured = GR_Surface_GetTarget();
    if (captured == -1) return;
    const int32_t w = GR_Surface_GetWidth(captured), h = GR_Surface_GetHeight(captured);
    RenderStateManager& states = g_RenderStateManager;
    const bool single = host->m_tempSurface != -1;
    int32_t copy = -1;
    if (!single) {
        // Acquired before any state is touched, so that a failure can return with nothing to undo.
        copy = g_EffectsManager.AcquireTempSurface(w, h);
        if (copy < 0) return;
    } else {
        // Undoes FilterHost_LayerBegin first, so the state, target and matrices saved below are
        // those that hold after the layer.
        states.PopState(true);
        GR_Surface_ResetTarget();
        ApplySavedCamera(host);
    }
    CShader* previousShader = Shader_Pending();
    states.PushState();
    const Matrix44 world = Graphics::GetMatrix(MATRIX_WORLD);
    const Matrix44 view = Graphics::GetMatrix(MATRIX_VIEW);
    const Matrix44 projection = Graphics::GetMatrix(MATRIX_PROJECTION);
    const float depth = GR_Depth;
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    const double camX = camera != nullptr ? camera->m_viewX : 0, camY = camera != nullptr ? camera->m_viewY : 0;
    // The shader reads the captured surface, so its output has to go to another one. In
    // single-layer mode the target restored above already is another one.
    if (!single) GR_Surface_SetTarget(0, copy, -1);

    // The filter's shader must be applied before the uniforms are sent, as they go to the shader
    // in use.
    Shader_SetPending(host->m_shader);
    Shader_ApplyPending();
    states.SetRenderState(rs::ZTESTENABLE, 0);
    states.SetRenderState(rs::ZWRITEENABLE, 0);
    // With blending off the output replaces what a reused pool surface still held. Single-layer
    // mode turns it on again below.
    states.SetRenderState(rs::BLENDENABLE, 0);
    states.SetRenderState(rs::COLORWRITEENABLE, 0xFFFFFFFFu);
    states.SetRenderState(rs::CULLMODE, 0);
    SetIdentityMatrices();

    // The elapsed count is scaled to the seconds that Effect_TimeModulate works in: 2500000
    // becomes 2.5.
    const double t = static_cast<double>(host->m_elapsed) / 1000000.0;
    SendUniform(host->m_timeVertex, t);
    SendUniform(host->m_timePixel, t);
    SendUniform(host->m_surfaceDimensions, w, h);
    SendUniform(host->m_surfaceTexelSize, w < 1 ? 0.0 : 1.0 / w, h < 1 ? 0.0 : 1.0 / h);
    SendUniform(host->m_camOffset, camX, camY);
    SendUniform(host->m_preMultiplyAlpha, single ? 1.0 : 0.0);
    SendParameters(host, t);
    if (single) {
        // The surface holds premultiplied colour.
        states.SetRenderState(rs::BLENDENABLE, 1);
        states.SetRenderState(rs::SEPALPHAENABLE, 0);
        states.SetRenderState(rs::SRCBLEND, 2);
        states.SetRenderState(rs::DESTBLEND, 6);
    }
    GR_SetDepth(0);
    ScissorToPort();
    DrawOverTarget(captured, w, h);

    if (!single) {
        // Back to the captured target for the return copy. It uses no filter shader and blending
        // is still off, so the filtered picture replaces the old one unchanged.
        GR_Surface_ResetTarget();
        GR_SetViewport(0, 0, w, h);
        SetIdentityMatrices();
        Shader_SetPending(nullptr);
        Shader_ApplyPending();
        DrawOverTarget(copy, w, h);
        g_EffectsManager.ReleaseTempSurface(copy);
    } else {
        g_EffectsManager.ReleaseTempSurface(host->m_tempSurface);
        // Clears the mark, so that the next layer end does not take this path without a capture of
        // its own.
        host->m_tempSurface = -1;
    }
    // Undoes the push made after the layer's own state was popped; shader, depth and matrices are
    // not left to it and are restored one by one.
    states.PopState(true);
    Shader_SetPending(previousShader);
    Shader_ApplyPending();
    GR_SetDepth(depth);
    Graphics::SetMatrix(MATRIX_WORLD, &world);
    Graphics::SetMatrix(MATRIX_VIEW, &view);
    Graphics::SetMatrix(MATRIX_PROJECTION, &projection);
    GR_MarkWorldMatrixDirty();
}
