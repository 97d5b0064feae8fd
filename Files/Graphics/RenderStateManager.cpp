/*
 * Keeps the GPU's render and sampler states in two copies, the values wanted and the values last
 * applied, with a dirty bit for each state that still has to be sent. Setters touch only the
 * wanted copy; Flush sends the dirty states to Graphics and brings the applied copy up to date.
 * PushState and PopState save and restore the wanted values on a fixed stack, so changes undone
 * before a flush need not reach the driver. The GR functions further down translate drawing
 * options into states of the one global manager.
 */
#include "Files/Graphics/RenderStateManager.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Graphics/Graphics.h"

RenderStateManager g_RenderStateManager;

namespace {

// States are stored as 32-bit words, so float values appear as their bit patterns.
constexpr uint32_t kFloatOne = 0x3F800000u;      // 1.0f
constexpr uint32_t kFloatSixteen = 0x41800000u;  // 16.0f

// Defaults of ids 1..35 after Reset; ids 0, 36 and 37 keep their value.
constexpr uint32_t kRenderDefaults[rs::RENDER_STATE_COUNT] = {
    0, 0, 3, 2, 1, 0, 5, 6, 0, 4, 0, 5, 1, 0, 0, 0, 1, 0, kFloatOne, 0, 0, 0, 0, 3, 15, 0, 1, 1, 1, 8, 0,
    0xFFFFFFFFu, 0xFFFFFFFFu, 0, 5, 6, 0, 0};
// The defaults of one stage; Reset repeats them for each stage.
constexpr uint32_t kSamplerDefaults[rs::SAMPLER_STATE_COUNT] = {1, 1, 1, 1, 1, 0, kFloatSixteen, 0, 16, 2};

// Copies the bits instead of converting the number: 1.0f becomes 0x3F800000, where a cast would
// give 1.
uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

}  // namespace

// The arrays are zeroed first because Reset skips ids 0, 36 and 37, which would otherwise start
// with undefined contents.
RenderStateManager::RenderStateManager() : m_stack{}, m_depth(0) {
    std::memset(m_appliedRender, 0, sizeof m_appliedRender);
    std::memset(m_pendingRender, 0, sizeof m_pendingRender);
    m_renderDirty = ~0ull;
    m_samplerDirty[0] = m_samplerDirty[1] = ~0ull;
    Reset();
}

void RenderStateManager::UpdateAnyDirty() {
    // A yes-or-no summary, not a mask to look ids up in: a dirty sampler sets bit 0, which is also
    // the bit of render state 0.
    m_anyDirty = m_renderDirty | ((m_samplerDirty[0] | m_samplerDirty[1]) != 0 ? 1u : 0u);
}

void RenderStateManager::Reset() {
    for (int id = 1; id <= 35; ++id) m_appliedRender[id] = kRenderDefaults[id];
    // Sampler states lie stage after stage, at stage * SAMPLER_STATE_COUNT + state, so the
    // remainder is the state within its stage.
    for (int k = 0; k < rs::SAMPLER_TOTAL; ++k) m_appliedSampler[k] = kSamplerDefaults[k % rs::SAMPLER_STATE_COUNT];
    std::memcpy(m_pendingRender, m_appliedRender, sizeof m_pendingRender);
    std::memcpy(m_pendingSampler, m_appliedSampler, sizeof m_pendingSampler);
    for (auto& texture : m_stageTextures) texture = nullptr;
    // Both copies now agree, yet everything is marked dirty, because the driver may still hold
    // other values. The next Flush sends the full set.
    m_renderDirty = (1ull << rs::RENDER_STATE_COUNT) - 1;
    m_samplerDirty[0] = ~0ull;
    // The second word covers only the indexes from 64 up, so bits without a sampler state stay
    // clear.
    m_samplerDirty[1] = (1ull << (rs::SAMPLER_TOTAL - 64)) - 1;
    UpdateAnyDirty();
}

void RenderStateManager::WriteRender(int id, uint32_t value) {
    if (m_pendingRender[id] == value) return;
    m_pendingRender[id] = value;
    // The 64-bit constant matters: ids go beyond 31, where shifting a plain int would be
    // undefined.
    const uint64_t bit = 1ull << id;
    // Returning to the applied value withdraws the change: with A applied, writing B sets the bit
    // and writing A again clears it, and nothing is sent.
    if (value == m_appliedRender[id]) m_renderDirty &= ~bit;
    else m_renderDirty |= bit;
    UpdateAnyDirty();
}

void RenderStateManager::WriteSampler(int index, uint32_t value) {
    if (m_pendingSampler[index] == value) return;
    m_pendingSampler[index] = value;
    // The dirty bits span two words: index 70 is bit 6 of word 1.
    const uint64_t bit = 1ull << (index % 64);
    uint64_t& word = m_samplerDirty[index / 64];
    if (value == m_appliedSampler[index]) word &= ~bit;
    else word |= bit;
    UpdateAnyDirty();
}

void RenderStateManager::SetRenderState(int id, uint32_t value) {
    if (id < 0 || id >= rs::RENDER_STATE_COUNT) return;
    WriteRender(id, value);
}

void RenderStateManager::SetSamplerState(int stage, int state, uint32_t value) {
    if (stage < 0 || stage >= rs::STAGE_COUNT || state < 0 || state >= rs::SAMPLER_STATE_COUNT) return;
    WriteSampler(stage * rs::SAMPLER_STATE_COUNT + state, value);
}

// Returns the wanted value, which may not have reached the driver yet. A bad id gives 0, which
// cannot be told from a state that is really 0.
uint32_t RenderStateManager::GetRenderState(int id) const {
    return id >= 0 && id < rs::RENDER_STATE_COUNT ? m_pendingRender[id] : 0;
}

uint32_t RenderStateManager::GetSamplerState(int stage, int state) const {
    if (stage < 0 || stage >= rs::STAGE_COUNT || state < 0 || state >= rs::SAMPLER_STATE_COUNT) return 0;
    return m_pendingSampler[stage * rs::SAMPLER_STATE_COUNT + state];
}

uint32_t RenderStateManager::GetAppliedSamplerState(int stage, int state) const {
    if (stage < 0 || stage >= rs::STAGE_COUNT || state < 0 || state >= rs::SAMPLER_STATE_COUNT) return 0;
    // Reads the copy that Flush updates, so a value set since then does not show here.
    return m_appliedSampler[stage * rs::SAMPLER_STATE_COUNT + state];
}

void RenderStateManager::SetStageTexture(int stage, GraphicsTexture* texture) {
    // Only records the pointer; nothing is bound to the GPU here.
    if (stage >= 0 && stage < rs::STAGE_COUNT) m_stageTextures[stage] = texture;
}

GraphicsTexture* RenderStateManager::GetStageTexture(int stage) const {
    return stage >= 0 && stage < rs::STAGE_COUNT ? m_stageTextures[stage] : nullptr;
}

void RenderStateManager::ForgetTexture(GraphicsTexture* texture) {
    if (texture == nullptr) return;
    for (auto& t : m_stageTextures)
        if (t == texture) t = nullptr;
    // Saved snapshots below the current depth hold texture pointers too, and popping one would
    // otherwise bind the forgotten texture again.
    for (int e = 0; e < m_depth; ++e)
        for (auto& t : m_stack[e].textures)
            if (t == texture) t = nullptr;
}

// Saves the wanted values, so no flush is needed before a push.
void RenderStateManager::PushState() {
    Snapshot& entry = m_stack[m_depth];
    std::memcpy(entry.render, m_pendingRender, sizeof entry.render);
    std::memcpy(entry.sampler, m_pendingSampler, sizeof entry.sampler);
    std::memcpy(entry.textures, m_stageTextures, sizeof entry.textures);
    // The snapshot is written before this test, so m_stack must have a slot at index STACK_USABLE.
    // When full, the depth stays put and the next pop restores the entry below that slot.
    if (m_depth < rs::STACK_USABLE) {
        ++m_depth;
    } else {
        g_RunnerConsole->Output("GPU state stack has run out of space\n");
    }
}

void RenderStateManager::PopState(bool restoreTextures) {
    // Below the bottom the depth stays 0 and the bottom entry is used again:
    // it holds the snapshot the game's preparation pushed, so a pop too many
    // goes back to the states the game started with.
    if (m_depth >= 1) --m_depth;
    else g_RunnerConsole->Output("Attempting to drop below bottom of GPU state stack\n");
    const Snapshot& entry = m_stack[m_depth];
    // Going through the Write functions marks only the states that differ from the applied ones,
    // so a pop that changes little also sends little.
    for (int id = 0; id < rs::RENDER_STATE_COUNT; ++id) WriteRender(id, entry.render[id]);
    for (int k = 0; k < rs::SAMPLER_TOTAL; ++k) WriteSampler(k, entry.sampler[k]);
    if (restoreTextures) {
        // Batched vertices were meant for the textures bound so far, so they go out before the
        // stages change.
        Graphics::Flush();
        for (int stage = 0; stage < rs::STAGE_COUNT; ++stage) Graphics::SetTexture(stage, entry.textures[stage]);
    }
}

uint32_t RenderStateManager::PeekPrevState(int id) const {
    if (m_depth < 1) {
        g_RunnerConsole->Output("RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n");
        return 0;
    }
    // The entry at m_depth - 1 is the one the next pop would restore; it is read without changing
    // the depth.
    return id >= 0 && id < rs::RENDER_STATE_COUNT ? m_stack[m_depth - 1].render[id] : 0;
}

uint32_t RenderStateManager::PeekPrevSamplerState(int stage, int state) const {
    if (m_depth < 1) {
        g_RunnerConsole->Output(
            "RenderStateManager::PeekPrevSamplerState() - state stack is empty so nothing to read\n");
        return 0;
    }
    if (stage < 0 || stage >= rs::STAGE_COUNT || state < 0 || state >= rs::SAMPLER_STATE_COUNT) return 0;
    return m_stack[m_depth - 1].sampler[stage * rs::SAMPLER_STATE_COUNT + state];
}

void RenderStateManager::Flush() {
    if (m_renderDirty != 0) {
        for (int id = 0; id < rs::RENDER_STATE_COUNT; ++id) {
            if (!(m_renderDirty & (1ull << id))) continue;
            // Clean states are skipped, and the applied copy follows each call so that WriteRender
            // compares with what the driver really got.
            Graphics::ApplyRenderState(id, m_pendingRender[id]);
            m_appliedRender[id] = m_pendingRender[id];
        }
        m_renderDirty = 0;
    }
    if ((m_samplerDirty[0] | m_samplerDirty[1]) != 0) {
        for (int k = 0; k < rs::SAMPLER_TOTAL; ++k) {
            if (!(m_samplerDirty[k / 64] & (1ull << (k % 64)))) continue;
            Graphics::ApplySamplerState(k / rs::SAMPLER_STATE_COUNT, k % rs::SAMPLER_STATE_COUNT, m_pendingSampler[k]);
            m_appliedSampler[k] = m_pendingSampler[k];
        }
        m_samplerDirty[0] = m_samplerDirty[1] = 0;
    }
    m_anyDirty = 0;
}

// Sends each state even if wanted and applied values agree, which the ordinary Flush would leave
// out.
void RenderStateManager::ForceFlushAll() {
    m_anyDirty = ~0ull;
    m_renderDirty = (1ull << rs::RENDER_STATE_COUNT) - 1;
    m_samplerDirty[0] = ~0ull;
    m_samplerDirty[1] = (1ull << (rs::SAMPLER_TOTAL - 64)) - 1;
    Flush();
}

// ---- GR convenience setters ----

void GR_SetBlendFactors(int src, int dest) {
    // The same pair serves colour and alpha, so separate alpha factors set earlier are
    // overwritten.
    RenderStateManager& m = g_RenderStateManager;
    m.SetRenderState(rs::SRCBLEND, static_cast<uint32_t>(src));
    m.SetRenderState(rs::DESTBLEND, static_cast<uint32_t>(dest));
    m.SetRenderState(rs::SRCBLENDALPHA, static_cast<uint32_t>(src));
    m.SetRenderState(rs::DESTBLENDALPHA, static_cast<uint32_t>(dest));
}

void GR_SetBlendMode(int mode) {
    switch (mode) {
        case 1: GR_SetBlendFactors(5, 2); break;
        case 2: GR_SetBlendFactors(5, 4); break;
        case 3: GR_SetBlendFactors(1, 4); break;
        // Unknown modes fall back to this pair instead of leaving the previous blending in place.
        default: GR_SetBlendFactors(5, 6); break;
    }
}

void GR_SetCulling(bool on) { g_RenderStateManager.SetRenderState(rs::CULLMODE, on ? 2 : 0); }
void GR_SetLighting(bool on) { g_RenderStateManager.SetRenderState(rs::LIGHTINGENABLE, on ? 1 : 0); }
void GR_SetShading(bool on) { g_RenderStateManager.SetRenderState(rs::SHADEMODE, on ? 2 : 1); }

void GR_SetFog(bool on, uint32_t colour, float start, float end) {
    RenderStateManager& m = g_RenderStateManager;
    // Forces the top byte to 255, whatever alpha the caller's colour carries.
    const uint32_t word = colour | 0xFF000000u;
    if (!on) {
        // Only the switch is cleared; colour, range and formula keep their values.
        m.SetRenderState(rs::FOGENABLE, 0);
        return;
    }
    m.SetRenderState(rs::FOGENABLE, 1);
    // Fog kind 2 sets the vertex formula and range fog, other kinds the plain formula. The formula
    // state of the other branch is left as it was.
    if (Graphics::GetFogKind() == 2) {
        m.SetRenderState(rs::VERTEXFOGFORMULA, 3);
        m.SetRenderState(rs::RANGEFOG, 1);
    } else {
        m.SetRenderState(rs::FOGFORMULA, 3);
    }
    m.SetRenderState(rs::FOGCOLOR, word);
    // Start and end are floats in word-sized states, so their bits are stored, not their rounded
    // values.
    m.SetRenderState(rs::FOGSTART, FloatBits(start));
    m.SetRenderState(rs::FOGEND, FloatBits(end));
}

bool GR_GetAlphaTest() { return g_RenderStateManager.GetRenderState(rs::ALPHATESTENABLE) != 0; }
void GR_SetAlphaTestRef(int value) { g_RenderStateManager.SetRenderState(rs::ALPHATESTREF, static_cast<uint32_t>(value)); }
int GR_GetAlphaTestRef() { return static_cast<int>(g_RenderStateManager.GetRenderState(rs::ALPHATESTREF)); }
void GR_SetAlphaTestFunc(int value) {
    g_RenderStateManager.SetRenderState(rs::ALPHATESTFUNC, static_cast<uint32_t>(value));
}
int GR_GetAlphaTestFunc() { return static_cast<int>(g_RenderStateManager.GetRenderState(rs::ALPHATESTFUNC)); }

void GR_SetTextureInterpolationStage(int stage, bool on) {
    g_RenderStateManager.SetSamplerState(stage, rs::MAGFILTER, on ? 1 : 0);
    g_RenderStateManager.SetSamplerState(stage, rs::MINFILTER, on ? 1 : 0);
}

void GR_SetTextureInterpolation(bool on) {
    for (int stage = 0; stage < rs::STAGE_COUNT; ++stage) GR_SetTextureInterpolationStage(stage, on);
}

// Stage 0 answers for all stages, so a stage set on its own through
// GR_SetTextureInterpolationStage is not seen here.
bool GR_GetTextureInterpolation() { return g_RenderStateManager.GetSamplerState(0, rs::MAGFILTER) == 1; }

void GR_SetTextureRepeatStage(int stage, bool on) {
    // Here 0 means repeat and 1 means no repeat, the reverse of the on flag.
    g_RenderStateManager.SetSamplerState(stage, rs::ADDRESSU, on ? 0 : 1);
    g_RenderStateManager.SetSamplerState(stage, rs::ADDRESSV, on ? 0 : 1);
}

void GR_SetTextureRepeat(bool on) {
    for (int stage = 0; stage < rs::STAGE_COUNT; ++stage) GR_SetTextureRepeatStage(stage, on);
}

bool GR_GetTextureRepeat() { return g_RenderStateManager.GetSamplerState(0, rs::ADDRESSU) == 0; }

bool GR_GetTextureRepeatStage(int stage) {
    // The range test is needed because GetSamplerState returns 0 for a bad stage, which would read
    // as repeat being on.
    return stage >= 0 && stage < rs::STAGE_COUNT && g_RenderStateManager.GetSamplerState(stage, rs::ADDRESSU) == 0;
}

// The OpenGL back end keeps nothing to flush beyond the batch.
void GR_FlushTextures(int) { Graphics::Flush(); }

void RenderState_PushState() { g_RenderStateManager.PushState(); }
void RenderState_Shutdown() { g_RenderStateManager.ClearStack(); }
