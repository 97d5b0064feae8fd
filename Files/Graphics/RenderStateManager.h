#pragma once
// The one cache of the GPU settings the renderer uses: 38 render states and,
// for each of 8 sampler stages, 10 sampler states, each one 32-bit word.
// Writers change the pending value only; the back end sees a state when the
// manager is flushed (right before a batch is drawn), and then only when its
// pending value differs from the one last applied. A stack of 31 snapshots
// serves gpu_push_state/gpu_pop_state, surfaces and the room pass.
//
// Invariant: anyDirty == renderDirty | (samplerDirty[0] | samplerDirty[1] ? 1 : 0),
// except after ForceFlushAll sets it to all ones on the way to a flush.
#include <cstdint>

struct GraphicsTexture;

namespace rs {
constexpr int RESERVED0 = 0, ZTESTENABLE = 1, RESERVED2 = 2, SHADEMODE = 3, ZWRITEENABLE = 4, ALPHATESTENABLE = 5,
              SRCBLEND = 6, DESTBLEND = 7, CULLMODE = 8, ZFUNC = 9, ALPHATESTREF = 10, ALPHATESTFUNC = 11,
              BLENDENABLE = 12, FOGENABLE = 13, RESERVED14 = 14, FOGCOLOR = 15, FOGFORMULA = 16, FOGSTART = 17,
              FOGEND = 18, RESERVED19 = 19, RANGEFOG = 20, LIGHTINGENABLE = 21, RESERVED22 = 22,
              VERTEXFOGFORMULA = 23, COLORWRITEENABLE = 24, STENCILENABLE = 25, STENCILFAIL = 26,
              STENCILZFAIL = 27, STENCILPASS = 28, STENCILFUNC = 29, STENCILREF = 30, STENCILREADMASK = 31,
              STENCILWRITEMASK = 32, SEPALPHAENABLE = 33, SRCBLENDALPHA = 34, DESTBLENDALPHA = 35, BLENDOP = 36,
              BLENDOPALPHA = 37;
constexpr int RENDER_STATE_COUNT = 38;
constexpr int MAGFILTER = 0, MINFILTER = 1, ADDRESSU = 2, ADDRESSV = 3, MIPFILTER = 4, MIPMIP = 5, MAXMIP = 6,
              MIPBIAS = 7, MAXANISO = 8, MIPENABLE = 9;
constexpr int SAMPLER_STATE_COUNT = 10;
constexpr int STAGE_COUNT = 8;
constexpr int SAMPLER_TOTAL = STAGE_COUNT * SAMPLER_STATE_COUNT;
constexpr int STACK_ENTRIES = 32;
constexpr int STACK_USABLE = 31;
}  // namespace rs

class RenderStateManager {
public:
    RenderStateManager();

    void Reset();
    void SetRenderState(int id, uint32_t value);
    void SetSamplerState(int stage, int state, uint32_t value);
    uint32_t GetRenderState(int id) const;
    uint32_t GetSamplerState(int stage, int state) const;
    uint32_t GetAppliedSamplerState(int stage, int state) const;
    void SetStageTexture(int stage, GraphicsTexture* texture);
    GraphicsTexture* GetStageTexture(int stage) const;
    void ForgetTexture(GraphicsTexture* texture);
    void PushState();
    void PopState(bool restoreTextures);
    uint32_t PeekPrevState(int id) const;
    uint32_t PeekPrevSamplerState(int stage, int state) const;
    void Flush();
    void ForceFlushAll();
    int StackDepth() const { return m_depth; }
    // Drops every snapshot (a new game starts with an empty stack).
    void ClearStack() { m_depth = 0; }
    // The any-dirty word the batcher tests before it appends.
    uint64_t AnyDirty() const { return m_anyDirty; }

private:
    struct Snapshot {
        uint32_t render[rs::RENDER_STATE_COUNT];
        uint32_t sampler[rs::SAMPLER_TOTAL];
        GraphicsTexture* textures[rs::STAGE_COUNT];
    };
    void UpdateAnyDirty();
    void WriteRender(int id, uint32_t value);
    void WriteSampler(int index, uint32_t value);

    uint64_t m_renderDirty;
    uint64_t m_samplerDirty[2];
    uint32_t m_appliedRender[rs::RENDER_STATE_COUNT];
    uint32_t m_appliedSampler[rs::SAMPLER_TOTAL];
    GraphicsTexture* m_stageTextures[rs::STAGE_COUNT];
    uint32_t m_pendingRender[rs::RENDER_STATE_COUNT];
    uint32_t m_pendingSampler[rs::SAMPLER_TOTAL];
    uint64_t m_anyDirty;
    Snapshot m_stack[rs::STACK_ENTRIES];
    int32_t m_depth;
};

extern RenderStateManager g_RenderStateManager;

// Convenience setters of the GR layer (through the same dirty rule).
void GR_SetBlendFactors(int src, int dest);
void GR_SetBlendMode(int mode);
void GR_SetCulling(bool on);
void GR_SetLighting(bool on);
void GR_SetShading(bool on);
void GR_SetFog(bool on, uint32_t colour, float start, float end);
bool GR_GetAlphaTest();
void GR_SetAlphaTestRef(int value);
int GR_GetAlphaTestRef();
void GR_SetAlphaTestFunc(int value);
int GR_GetAlphaTestFunc();
void GR_SetTextureInterpolation(bool on);
void GR_SetTextureInterpolationStage(int stage, bool on);
bool GR_GetTextureInterpolation();
void GR_SetTextureRepeat(bool on);
void GR_SetTextureRepeatStage(int stage, bool on);
bool GR_GetTextureRepeat();
bool GR_GetTextureRepeatStage(int stage);
void GR_FlushTextures(int flag);
