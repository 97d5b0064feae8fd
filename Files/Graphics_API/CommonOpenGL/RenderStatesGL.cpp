// Turns the render and sampler states the manager flushes into GL calls, or
// into the values the programs receive as uniforms (fog, alpha test,
// lighting). Sampler values are kept per stage and sent to a texture when it
// is bound, and only those that differ from what that texture last received.
#include <cstring>

#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"

namespace Graphics {

bool g_DepthTest = false, g_AlphaTest = false, g_Fog = false, g_Lighting = false;
int32_t g_CullMode = 0, g_AlphaRef = 0;
float g_FogColour[4] = {0, 0, 0, 1};
float g_FogStart = 0, g_FogEnd = 1;
int32_t g_SamplerVersion = 0;

namespace {

int32_t s_colourMask = 15;
GLenum s_srcColour = GL_SRC_ALPHA, s_destColour = GL_ONE_MINUS_SRC_ALPHA;
GLenum s_srcAlpha = GL_SRC_ALPHA, s_destAlpha = GL_ONE_MINUS_SRC_ALPHA;
GLenum s_equationColour = GL_FUNC_ADD, s_equationAlpha = GL_FUNC_ADD;
uint32_t s_stencilFunc = 8, s_stencilRef = 0, s_stencilReadMask = 0xFFFFFFFFu;
uint32_t s_stencilFail = 1, s_stencilZFail = 1, s_stencilPass = 1;

struct StageSamplers {
    int32_t magFilter = 1, minFilter = 1, mipFilter = 1, addressU = 1, addressV = 1, maxAniso = 1;
    float minLod = 0.0f, lodBias = 0.0f, maxLod = 16.0f;
};
StageSamplers s_stages[8];

float BitsToFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

GLenum ColourFactor(uint32_t v) {
    static const GLenum table[] = {GL_ZERO, GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR,
                                   GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE};
    return v < 12 ? table[v] : GL_ZERO;
}

GLenum AlphaFactor(uint32_t v) {
    static const GLenum table[] = {GL_ZERO, GL_ZERO, GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA,
                                   GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE};
    return v < 12 ? table[v] : GL_ZERO;
}

GLenum Comparison(uint32_t v) { return v >= 1 && v <= 8 ? 0x1FF + v : GL_ALWAYS; }

GLenum StencilAction(uint32_t v) {
    static const GLenum table[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR, GL_DECR};
    return v < 9 ? table[v] : GL_KEEP;
}

GLenum Equation(uint32_t v) {
    static const GLenum table[] = {GL_FUNC_ADD, GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_SUBTRACT, GL_MIN, GL_MAX};
    return v < 5 ? table[v] : GL_FUNC_ADD;
}

void SendBlendFactors() { g_GL.BlendFuncSeparate(s_srcColour, s_destColour, s_srcAlpha, s_destAlpha); }
void SendStencilFunc() { g_GL.StencilFunc(Comparison(s_stencilFunc), static_cast<GLint>(s_stencilRef), s_stencilReadMask); }
void SendStencilOp() { g_GL.StencilOp(StencilAction(s_stencilFail), StencilAction(s_stencilZFail), StencilAction(s_stencilPass)); }
void Toggle(GLenum cap, uint32_t on) { on ? g_GL.Enable(cap) : g_GL.Disable(cap); }

GLenum MipMinFilter(int mip, int min) {
    const int column = min < 0 ? 0 : (min > 2 ? 2 : min);
    if (mip == 0) return column == 0 ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    return column == 0 ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
}

}  // namespace

void ApplyRenderState(int id, uint32_t value) {
    if (!g_Started) return;
    switch (id) {
        case rs::ZTESTENABLE: g_DepthTest = value != 0; Toggle(GL_DEPTH_TEST, value); break;
        case rs::ZWRITEENABLE: g_GL.DepthMask(value != 0 ? GL_TRUE : GL_FALSE); break;
        case rs::ALPHATESTENABLE: g_AlphaTest = value != 0; break;
        case rs::SRCBLEND: s_srcColour = ColourFactor(value); SendBlendFactors(); break;
        case rs::DESTBLEND: s_destColour = ColourFactor(value); SendBlendFactors(); break;
        case rs::CULLMODE: {
            g_CullMode = static_cast<int32_t>(value);
            const bool backBuffer = g_TargetOrientation == 1;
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
        case rs::ALPHATESTREF: g_AlphaRef = static_cast<int32_t>(value); break;
        case rs::BLENDENABLE: Toggle(GL_BLEND, value); break;
        case rs::FOGENABLE: g_Fog = value != 0; break;
        case rs::FOGCOLOR:
            g_FogColour[0] = (value & 0xFF) * 0.003921569f;
            g_FogColour[1] = ((value >> 8) & 0xFF) * 0.003921569f;
            g_FogColour[2] = ((value >> 16) & 0xFF) * 0.003921569f;
            g_FogColour[3] = 1.0f;
            break;
        case rs::FOGSTART: g_FogStart = BitsToFloat(value); break;
        case rs::FOGEND: g_FogEnd = BitsToFloat(value); break;
        case rs::LIGHTINGENABLE: g_Lighting = value != 0; break;
        case rs::COLORWRITEENABLE:
            s_colourMask = static_cast<int32_t>(value);
            g_GL.ColorMask(value & 1, (value >> 1) & 1, (value >> 2) & 1, (value >> 3) & 1);
            break;
        case rs::STENCILENABLE: Toggle(GL_STENCIL_TEST, value); break;
        case rs::STENCILFAIL: s_stencilFail = value; SendStencilOp(); break;
        case rs::STENCILZFAIL: s_stencilZFail = value; SendStencilOp(); break;
        case rs::STENCILPASS: s_stencilPass = value; SendStencilOp(); break;
        case rs::STENCILFUNC: s_stencilFunc = value; SendStencilFunc(); break;
        case rs::STENCILREF: s_stencilRef = value; SendStencilFunc(); break;
        case rs::STENCILREADMASK: s_stencilReadMask = value; SendStencilFunc(); break;
        case rs::STENCILWRITEMASK: g_GL.StencilMask(value); break;
        case rs::SRCBLENDALPHA: s_srcAlpha = AlphaFactor(value); SendBlendFactors(); break;
        case rs::DESTBLENDALPHA: s_destAlpha = AlphaFactor(value); SendBlendFactors(); break;
        case rs::BLENDOP: s_equationColour = Equation(value); g_GL.BlendEquationSeparate(s_equationColour, s_equationAlpha); break;
        case rs::BLENDOPALPHA: s_equationAlpha = Equation(value); g_GL.BlendEquationSeparate(s_equationColour, s_equationAlpha); break;
        default: break;
    }
}

void ApplySamplerState(int stage, int id, uint32_t value) {
    if (stage < 0 || stage > 7) return;
    StageSamplers& s = s_stages[stage];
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
    ++g_SamplerVersion;
    if (!g_Started) return;
    MakeStageActive(stage);
    if (g_StageTexture[stage] != nullptr) ApplySamplerStates();
}

void ApplySamplerStates() {
    const int stage = g_ActiveStage;
    GLTexture* t = g_StageTexture[stage] != nullptr ? g_StageTexture[stage] : g_WhiteTexture;
    if (t == nullptr || t->samplerVersion == g_SamplerVersion) return;
    const StageSamplers& s = s_stages[stage];
    const bool f = t->forceSampler;
    if (f || t->magFilter != s.magFilter) {
        g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, s.magFilter == 1 ? GL_LINEAR : GL_NEAREST);
        t->magFilter = s.magFilter;
    }
    if (g_StageTexture[stage] != nullptr && (t->flags & TEXFLAG_MIPS_PRESENT)) {
        if (f || t->minFilter != s.minFilter || t->mipFilter != s.mipFilter) {
            g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MipMinFilter(s.mipFilter, s.minFilter));
            t->minFilter = s.minFilter;
            t->mipFilter = s.mipFilter;
        }
        if (f || t->lodBias != s.lodBias) {
            g_GL.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, s.lodBias);
            t->lodBias = s.lodBias;
        }
        if (g_GLCaps.anisotropy) {
            int32_t aniso = 1;
            if (s.mipFilter == 2) aniso = s.maxAniso < g_GLCaps.maxAnisotropy ? s.maxAniso : g_GLCaps.maxAnisotropy;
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
    t->samplerVersion = g_SamplerVersion;
}

}  // namespace Graphics
