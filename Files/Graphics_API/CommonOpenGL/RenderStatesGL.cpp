// Turns the render and sampler states the manager flushes into GL calls, or
// into the values the programs receive as uniforms (fog, alpha test,
// lighting). Sampler values are kept per stage and sent to a texture when it
// is bound, and only those that differ from what that texture last received.
#include <cstring>

#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"

namespace Graphics {

namespace {

// Float-valued states such as fog start and LOD bias arrive as their 32-bit pattern in the same
// uint32_t as the integer ones. Copying the bytes keeps the pattern, so 0x3F800000 comes out as
// 1.0f; a plain cast would give 1065353216.0f.
float BitsToFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The state value is the index. 0 has no factor of its own and shares GL_ZERO with 1, and 12 or
// more falls back to GL_ZERO too. For example 5 and 6 give the usual pair GL_SRC_ALPHA and
// GL_ONE_MINUS_SRC_ALPHA.
GLenum ColourFactor(uint32_t v) {
    static const GLenum table[] = {GL_ZERO, GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR,
                                   GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE};
    return v < 12 ? table[v] : GL_ZERO;
}

// Same numbering as ColourFactor, with the colour factors swapped for their alpha counterparts: 3
// gives GL_SRC_ALPHA here and GL_SRC_COLOR there, 9 gives GL_DST_ALPHA instead of GL_DST_COLOR.
// Keep the two tables in step.
GLenum AlphaFactor(uint32_t v) {
    static const GLenum table[] = {GL_ZERO, GL_ZERO, GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA,
                                   GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE};
    return v < 12 ? table[v] : GL_ZERO;
}

// GL numbers its comparisons consecutively from GL_NEVER (0x200) to GL_ALWAYS (0x207), so 1..8 map
// by an offset: 4 becomes 0x203, GL_LEQUAL. Anything outside that range lets everything pass.
GLenum Comparison(uint32_t v) { return v >= 1 && v <= 8 ? 0x1FF + v : GL_ALWAYS; }

// Values outside the table, and 0, fall back to GL_KEEP, which leaves the stored stencil value
// unchanged.
GLenum StencilAction(uint32_t v) {
    static const GLenum table[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR, GL_DECR};
    return v < 9 ? table[v] : GL_KEEP;
}

// The two subtractions differ in order: 1 gives destination minus source, 2 gives source minus
// destination. Unknown values add, as GL does by default.
GLenum Equation(uint32_t v) {
    static const GLenum table[] = {GL_FUNC_ADD, GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_SUBTRACT, GL_MIN, GL_MAX};
    return v < 5 ? table[v] : GL_FUNC_ADD;
}

// GL takes all four factors in one call, so a change of one sends the other three again from
// g_GLState. The caller must store the new factor before calling this.
void SendBlendFactors() {
    const GLBackendState& s = g_GLState;
    g_GL.BlendFuncSeparate(s.srcColour, s.destColour, s.srcAlpha, s.destAlpha);
}
// The three stencil test values travel together. stencilFunc is kept as the raw state value and
// translated here, whereas the blend factors are stored already translated.
void SendStencilFunc() {
    const GLBackendState& s = g_GLState;
    g_GL.StencilFunc(Comparison(s.stencilFunc), static_cast<GLint>(s.stencilRef), s.stencilReadMask);
}
void SendStencilOp() {
    const GLBackendState& s = g_GLState;
    g_GL.StencilOp(StencilAction(s.stencilFail), StencilAction(s.stencilZFail), StencilAction(s.stencilPass));
}
void SendBlendEquations() { g_GL.BlendEquationSeparate(g_GLState.equationColour, g_GLState.equationAlpha); }
void Toggle(GLenum cap, uint32_t on) { on ? g_GL.Enable(cap) : g_GL.Disable(cap); }

// One GL parameter carries both choices. mip 0 takes the nearest level and any other value blends
// two levels; min is clamped to 0..2, where 1 and 2 both mean linear within a level. So mip 0 with
// min 1 gives GL_LINEAR_MIPMAP_NEAREST.
GLenum MipMinFilter(int mip, int min) {
    const int column = min < 0 ? 0 : (min > 2 ? 2 : min);
    if (mip == 0) return column == 0 ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    return column == 0 ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
}

}  // namespace

// Nothing is stored or sent before the back end has started. SetMatrix and SetOrientation also
// call this with CULLMODE to send the same mode again, so that case must stay repeatable.
void ApplyRenderState(int id, uint32_t value) {
    if (!g_GLState.started) return;
    switch (id) {
        case rs::ZTESTENABLE: g_GLState.depthTest = value != 0; Toggle(GL_DEPTH_TEST, value); break;
        case rs::ZWRITEENABLE: g_GL.DepthMask(value != 0 ? GL_TRUE : GL_FALSE); break;
        case rs::ALPHATESTENABLE: g_GLState.alphaTest = value != 0; break;
        case rs::SRCBLEND: g_GLState.srcColour = ColourFactor(value); SendBlendFactors(); break;
        case rs::DESTBLEND: g_GLState.destColour = ColourFactor(value); SendBlendFactors(); break;
        case rs::CULLMODE: {
            // Kept even when culling is off, because SetOrientation and SetMatrix read it to
            // decide what to send again.
            g_GLState.cullMode = static_cast<int32_t>(value);
            // Orientation 1 is the window and -1 a texture target. The winding is swapped between
            // them: mode 1 uses GL_CCW on the window and GL_CW on a texture, so the same triangles
            // are culled on both.
            const bool backBuffer = g_GLState.targetOrientation == 1;
            if (value == 1) {
                g_GL.Enable(GL_CULL_FACE);
                g_GL.FrontFace(backBuffer ? GL_CCW : GL_CW);
            } else if (value == 2) {
                g_GL.Enable(GL_CULL_FACE);
                g_GL.FrontFace(backBuffer ? GL_CW : GL_CCW);
            } else {
                g_GL.Disable(GL_CULL_FACE);
            }
            break;
        }
        case rs::ZFUNC: g_GL.DepthFunc(Comparison(value)); break;
        case rs::ALPHATESTREF: g_GLState.alphaRef = static_cast<int32_t>(value); break;
        case rs::BLENDENABLE: Toggle(GL_BLEND, value); break;
        case rs::FOGENABLE: g_GLState.fog = value != 0; break;
        // Red sits in the lowest byte and the factor is about 1/255, so 0x0000FF becomes (1, 0, 0,
        // 1). The top byte is ignored and alpha is fixed at 1.
        case rs::FOGCOLOR:
            g_GLState.fogColour[0] = (value & 0xFF) * 0.003921569f;
            g_GLState.fogColour[1] = ((value >> 8) & 0xFF) * 0.003921569f;
            g_GLState.fogColour[2] = ((value >> 16) & 0xFF) * 0.003921569f;
            g_GLState.fogColour[3] = 1.0f;
            break;
        case rs::FOGSTART: g_GLState.fogStart = BitsToFloat(value); break;
        case rs::FOGEND: g_GLState.fogEnd = BitsToFloat(value); break;
        case rs::LIGHTINGENABLE: g_GLState.lighting = value != 0; break;
        // Bits 0 to 3 are red, green, blue and alpha. 15 writes all four, and 7 leaves the
        // target's alpha as it was.
        case rs::COLORWRITEENABLE:
            g_GL.ColorMask(value & 1, (value >> 1) & 1, (value >> 2) & 1, (value >> 3) & 1);
            break;
        case rs::STENCILENABLE: Toggle(GL_STENCIL_TEST, value); break;
        case rs::STENCILFAIL: g_GLState.stencilFail = value; SendStencilOp(); break;
        case rs::STENCILZFAIL: g_GLState.stencilZFail = value; SendStencilOp(); break;
        case rs::STENCILPASS: g_GLState.stencilPass = value; SendStencilOp(); break;
        case rs::STENCILFUNC: g_GLState.stencilFunc = value; SendStencilFunc(); break;
        case rs::STENCILREF: g_GLState.stencilRef = value; SendStencilFunc(); break;
        case rs::STENCILREADMASK: g_GLState.stencilReadMask = value; SendStencilFunc(); break;
        case rs::STENCILWRITEMASK: g_GL.StencilMask(value); break;
        case rs::SRCBLENDALPHA: g_GLState.srcAlpha = AlphaFactor(value); SendBlendFactors(); break;
        case rs::DESTBLENDALPHA: g_GLState.destAlpha = AlphaFactor(value); SendBlendFactors(); break;
        case rs::BLENDOP: g_GLState.equationColour = Equation(value); SendBlendEquations(); break;
        case rs::BLENDOPALPHA: g_GLState.equationAlpha = Equation(value); SendBlendEquations(); break;
        default: break;
    }
}

// Unlike render states, sampler values are recorded even before the back end has started; only the
// sending waits.
void ApplySamplerState(int stage, int id, uint32_t value) {
    if (stage < 0 || stage > 7) return;
    StageSamplers& s = g_GLState.stageSamplers[stage];
    switch (id) {
        case rs::MAGFILTER: s.magFilter = static_cast<int32_t>(value); break;
        case rs::MINFILTER: s.minFilter = static_cast<int32_t>(value); break;
        case rs::ADDRESSU: s.addressU = static_cast<int32_t>(value); break;
        case rs::ADDRESSV: s.addressV = static_cast<int32_t>(value); break;
        case rs::MIPFILTER: s.mipFilter = static_cast<int32_t>(value); break;
        case rs::MIPMIP: s.minLod = BitsToFloat(value); break;
        case rs::MAXMIP: s.maxLod = BitsToFloat(value); break;
        case rs::MIPBIAS: s.lodBias = BitsToFloat(value); break;
        case rs::MAXANISO: s.maxAniso = static_cast<int32_t>(value); break;
        default: break;
    }
    // The bump must come before ApplySamplerStates, which returns at once for a texture that
    // already carries the current version.
    ++g_GLState.samplerVersion;
    if (!g_GLState.started) return;
    // ApplySamplerStates works on the active stage and takes no stage argument, so the stage has
    // to be switched first.
    MakeStageActive(stage);
    if (g_GLState.stageTexture[stage] != nullptr) ApplySamplerStates();
}

// GL keeps these parameters in the texture object, so the GLTexture remembers what it was last
// sent. The texture must be bound on the active stage when this runs, since TexParameter acts on
// the bound one.
void ApplySamplerStates() {
    const int stage = g_GLState.activeStage;
    GLTexture* t = g_GLState.stageTexture[stage] != nullptr ? g_GLState.stageTexture[stage] : g_GLState.whiteTexture;
    if (t == nullptr || t->samplerVersion == g_GLState.samplerVersion) return;
    const StageSamplers& s = g_GLState.stageSamplers[stage];
    // A forced texture gets its parameters whatever its remembered values say; the flag is cleared
    // once they are sent.
    const bool f = t->forceSampler;
    if (f || t->magFilter != s.magFilter) {
        g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, s.magFilter == 1 ? GL_LINEAR : GL_NEAREST);
        t->magFilter = s.magFilter;
    }
    if (g_GLState.stageTexture[stage] != nullptr && (t->flags & TEXFLAG_MIPS_PRESENT)) {
        // Minification and mip filter share one GL parameter, so a change in either sends it
        // again.
        if (f || t->minFilter != s.minFilter || t->mipFilter != s.mipFilter) {
            g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MipMinFilter(s.mipFilter, s.minFilter));
            t->minFilter = s.minFilter;
            t->mipFilter = s.mipFilter;
        }
        if (f || t->lodBias != s.lodBias) {
            g_GL.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, s.lodBias);
            t->lodBias = s.lodBias;
        }
        if (g_GLState.caps.anisotropy) {
            int32_t aniso = 1;
            const int32_t maxAniso = g_GLState.caps.maxAnisotropy;
            // Anisotropy applies only with mip filter 2 and is held between 1 and the driver's
            // limit: a request of 16 with a limit of 8 gives 8, a request of 0 gives 1. The
            // clamped result is what is compared and remembered.
            if (s.mipFilter == 2) aniso = s.maxAniso < maxAniso ? s.maxAniso : maxAniso;
            if (aniso < 1) aniso = 1;
            if (f || t->maxAniso != aniso) {
                g_GL.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(aniso));
                t->maxAniso = aniso;
            }
        }
        if (f || t->minLod != s.minLod) {
            g_GL.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_LOD, s.minLod);
            t->minLod = s.minLod;
        }
        if (f || t->maxLod != s.maxLod) {
            g_GL.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, s.maxLod);
            t->maxLod = s.maxLod;
        }
    } else if (f || t->minFilter != s.minFilter || t->mipFilter != -2) {
        g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, s.minFilter == 1 ? GL_LINEAR : GL_NEAREST);
        t->minFilter = s.minFilter;
        // No mipmap choice matches this marker, so if the texture later gains mip levels the
        // mipmap filter is sent even when the minification filter has not changed.
        t->mipFilter = -2;  // the plain filter was sent, not a mipmap one
    }
    if (f || t->addressU != s.addressU) {
        g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, s.addressU == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        t->addressU = s.addressU;
    }
    if (f || t->addressV != s.addressV) {
        g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, s.addressV == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        t->addressV = s.addressV;
    }
    t->forceSampler = false;
    t->samplerVersion = g_GLState.samplerVersion;
}

}  // namespace Graphics
