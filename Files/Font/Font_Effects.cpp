// SDF rendering and the text effects: switching FreeType fonts to distance
// fields, the effect settings scripts read and write, and the shader set-up
// around each pass of a text draw.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/StructInit.h"
#include "Files/Font/FontEffects.h"
#include "Files/Font/FontFreeType.h"
#include "Files/Font/FontQX.h"
#include "Files/Graphics/GraphicsShaders.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Shader.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Sprite/Sprite.h"

namespace {

// The SDF mode set up for the current pass: -1 none, 0 plain, 1 effect, 2 blur.
int s_sdfMode = -1;
// The shader of that mode and the filter states it replaced on its stage.
CShader* s_sdfShader = nullptr;
uint32_t s_savedFilters[2] = {0, 0};

// The game's three SDF shaders; null while the game has none of that name.
CShader* s_shaders[3] = {nullptr, nullptr, nullptr};

// Uniform handles of the effect shader and of the blur shader.
struct EffectHandles {
    // A handle stays -1 until Font_InitSDFShaders has found the shader and looked the uniform up.
    int32_t drawGlow = -1, glowMinMax = -1, glowCol = -1, drawOutline = -1, outlineThresh = -1, outlineCol = -1,
            coreThresh = -1, coreCol = -1;
} s_effect;
struct BlurHandles {
    int32_t minMax = -1, col = -1;
} s_blur;

float Clamp(float v, float lo, float hi) {
    if (v > hi) return hi;
    if (v < lo) return lo;
    return v;
}

// Threshold clamp of the uniforms: distance-field values strictly inside (0, 1).
float ClampThreshold(float v) {
    if (v < 0.001f) return 0.001f;
    if (v > 0.9999f) return 0.9999f;
    return v;
}

// Uniforms of the SDF shaders, all floats; colours as (r, g, b) / 255 and
// the separate alpha.
void SetFloats(int32_t handle, float a, float b = 0) {
    // Two components are sent even for a single value; b then goes out as 0.
    const double values[4] = {a, b, 0, 0};
    Graphics::Shader_SetUniformF(handle, 2, values);
}

void SetColour(int32_t handle, uint32_t colour, float alpha) {
    // Red sits in the lowest byte: 0x0000FF gives (1, 0, 0) and 0xFF0000 gives (0, 0, 1).
    const double values[4] = {(colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, ((colour >> 16) & 0xFF) / 255.0,
                              alpha};
    Graphics::Shader_SetUniformF(handle, 4, values);
}

// A stage that is not positive counts as 0. Set-up and restore both go through here, so the
// filters are put back on the stage they were taken from.
int SamplerStage(const CShader* shader) { return shader->baseTextureStage > 0 ? shader->baseTextureStage : 0; }

// A key the struct lacks leaves the field as it was, so a script can change one setting without
// repeating the others. Without clamp, lo and hi are ignored.
void ReadFloat(ZZObjectBase* s, const char* key, float* field, float lo, float hi, bool clamp) {
    RValue* v = s->FindMember(key);
    if (v == nullptr) return;
    const float value = Arg_GetFloat(v, 0);
    *field = clamp ? Clamp(value, lo, hi) : value;
}

void ReadBool(ZZObjectBase* s, const char* key, bool* field) {
    RValue* v = s->FindMember(key);
    if (v != nullptr) *field = Arg_GetBool(v, 0);
}

// The British spelling wins where a struct holds both.
void ReadColour(ZZObjectBase* s, const char* british, const char* american, uint32_t* field) {
    RValue* v = s->FindMember(british);
    if (v == nullptr) v = s->FindMember(american);
    if (v != nullptr) *field = Arg_GetUint32(v, 0);
}

}  // namespace

// sdfEnabled is the font's setting and cache.sdf the mode its cached glyph images were made in.
// When they come to differ the cache is reset, since plain images and distance fields cannot stand
// in for each other. Fonts without a glyph cache are left alone.
void CFontQX::SetSDF(bool on) {
    if (!HasGlyphCache()) return;
    sdfEnabled = on;
    if (cache.sdf != on) {
        cache.sdf = on;
        cache.Reset();
    }
}

void CFontQX::SetSDFSpread(int spread) {
    if (!HasGlyphCache()) return;
    sdfSpread = spread;
    if (cache.spread != spread) {
        cache.spread = spread;
        // The spread only shapes distance fields, so a cache of plain images keeps its contents
        // and just remembers the new value.
        if (cache.sdf) cache.Reset();
    }
}

// Merges the members found in s into the font's effects. It does not touch effectsEnabled, which
// decides separately whether the settings are used at all.
void CFontQX::SetEffects(ZZObjectBase* s) {
    if (s == nullptr) return;
    FontEffects& e = effects;
    ReadFloat(s, "thickness", &e.thickness, -32, 32, true);
    ReadColour(s, "coreColour", "coreColor", &e.coreColour);
    ReadFloat(s, "coreAlpha", &e.coreAlpha, 0, 1, true);
    ReadBool(s, "glowEnable", &e.glowEnable);
    ReadFloat(s, "glowStart", &e.glowStart, 0, 64, true);
    ReadFloat(s, "glowEnd", &e.glowEnd, 0, 64, true);
    ReadColour(s, "glowColour", "glowColor", &e.glowColour);
    ReadFloat(s, "glowAlpha", &e.glowAlpha, 0, 1, true);
    ReadBool(s, "outlineEnable", &e.outlineEnable);
    ReadFloat(s, "outlineDistance", &e.outlineDistance, 0, 64, true);
    ReadColour(s, "outlineColour", "outlineColor", &e.outlineColour);
    ReadFloat(s, "outlineAlpha", &e.outlineAlpha, 0, 1, true);
    ReadBool(s, "dropShadowEnable", &e.dropShadowEnable);
    ReadFloat(s, "dropShadowSoftness", &e.dropShadowSoftness, 0, 64, true);
    // Shadow offsets may be negative or large, so they are taken as given.
    ReadFloat(s, "dropShadowOffsetX", &e.dropShadowOffsetX, 0, 0, false);
    ReadFloat(s, "dropShadowOffsetY", &e.dropShadowOffsetY, 0, 0, false);
    ReadColour(s, "dropShadowColour", "dropShadowColor", &e.dropShadowColour);
    ReadFloat(s, "dropShadowAlpha", &e.dropShadowAlpha, 0, 1, true);
}

void CFontQX::GetEffectsInfo(RValue* out) const {
    Struct_NewPlain(out);
    // Keeps the new struct rooted while members are added to it.
    GCTempRoot root(out->obj);
    ZZObjectBase* s = out->obj;
    const FontEffects& e = effects;
    // Only the British colour keys are written; SetEffects looks for those first, so a struct from
    // here can be passed straight back.
    s->AddReal("thickness", e.thickness);
    s->AddReal("coreColour", e.coreColour);
    s->AddReal("coreAlpha", e.coreAlpha);
    s->AddBool("glowEnable", e.glowEnable);
    s->AddReal("glowStart", e.glowStart);
    s->AddReal("glowEnd", e.glowEnd);
    s->AddReal("glowColour", e.glowColour);
    s->AddReal("glowAlpha", e.glowAlpha);
    s->AddBool("outlineEnable", e.outlineEnable);
    s->AddReal("outlineDistance", e.outlineDistance);
    s->AddReal("outlineColour", e.outlineColour);
    s->AddReal("outlineAlpha", e.outlineAlpha);
    s->AddBool("dropShadowEnable", e.dropShadowEnable);
    s->AddReal("dropShadowSoftness", e.dropShadowSoftness);
    s->AddReal("dropShadowOffsetX", e.dropShadowOffsetX);
    s->AddReal("dropShadowOffsetY", e.dropShadowOffsetY);
    s->AddReal("dropShadowColour", e.dropShadowColour);
    s->AddReal("dropShadowAlpha", e.dropShadowAlpha);
}

// Turns distances in pixels into thresholds on the 0 to 1 field, where 0.5 is the glyph's edge and
// smaller values lie further out. t(d) comes to 0.5 - d / (2 * spread): with spread 8, d = 0 gives
// 0.5, d = 4 gives 0.25, and d = 8 gives 0, which is clamped to 0.001. A spread of zero or less
// counts as 1, which avoids dividing by zero.
SDFUniforms Font_ComputeSDFUniforms(const FontEffects& e, int spread) {
    const float k = 1.0f / (2.0f * static_cast<float>(spread > 0 ? spread : 1));
    auto t = [k](float d) { return 1.0f - (d * k + 0.5f); };
    SDFUniforms u{};
    // The softness is split evenly about the edge: spread 8, thickness 0 and softness 4 give a
    // ramp from 0.375 to 0.625.
    u.blurMinMax[0] = ClampThreshold(t(e.thickness + e.dropShadowSoftness / 2));
    u.blurMinMax[1] = t(e.thickness - e.dropShadowSoftness / 2);
    // glowEnd is the outer distance and so gives the lower threshold. Thickness is added to the
    // glow and outline distances so that both start from the thickened edge.
    u.glowMinMax[0] = ClampThreshold(t(e.glowEnd + e.thickness));
    u.glowMinMax[1] = ClampThreshold(t(e.glowStart + e.thickness));
    u.outlineThresh = ClampThreshold(t(e.outlineDistance + e.thickness));
    u.coreThresh = ClampThreshold(t(e.thickness));
    return u;
}

void Font_InitSDFShaders() {
    // The order must match the modes, because Font_SetupSDFShader indexes s_shaders by mode.
    const char* const names[3] = {"__zz_sdf_shader", "__zz_sdf_effect_shader", "__zz_sdf_blur_shader"};
    for (int i = 0; i < 3; ++i) s_shaders[i] = Shader_Get(Shader_FindByName(names[i]));
    // Handles are reset first, so none from an earlier call survives when a shader is no longer
    // found.
    s_effect = EffectHandles{};
    s_blur = BlurHandles{};
    if (const CShader* e = s_shaders[1]) {
        s_effect.drawGlow = Graphics::Shader_GetUniform(e, "qx_SDF_DrawGlow");
        s_effect.glowMinMax = Graphics::Shader_GetUniform(e, "qx_SDF_Glow_MinMax");
        s_effect.glowCol = Graphics::Shader_GetUniform(e, "qx_SDF_Glow_Col");
        s_effect.drawOutline = Graphics::Shader_GetUniform(e, "qx_SDF_DrawOutline");
        s_effect.outlineThresh = Graphics::Shader_GetUniform(e, "qx_SDF_Outline_Thresh");
        s_effect.outlineCol = Graphics::Shader_GetUniform(e, "qx_SDF_Outline_Col");
        s_effect.coreThresh = Graphics::Shader_GetUniform(e, "qx_SDF_Core_Thresh");
        s_effect.coreCol = Graphics::Shader_GetUniform(e, "qx_SDF_Core_Col");
    }
    if (const CShader* b = s_shaders[2]) {
        s_blur.minMax = Graphics::Shader_GetUniform(b, "qx_SDF_Blur_MinMax");
        s_blur.col = Graphics::Shader_GetUniform(b, "qx_SDF_Blur_Col");
    }
}

// True only when a drop shadow is to be drawn; glow or outline alone gives false. It is also false
// under a game shader, which replaces the SDF ones.
bool Font_UsesEffects(CFontQX* font, const FontEffects* effects) {
    if (font == nullptr || Shader_Current() != nullptr || !font->IsSDF()) return false;
    const FontEffects& e = effects != nullptr ? *effects : font->effects;
    return e.effectsEnabled && e.dropShadowEnable;
}

void Font_SetupSDFShader(CFontQX* font, bool shadowPass, const FontEffects* effects) {
    if (font == nullptr) return;
    // The spread belongs to the FreeType library and is shared by all fonts, so it is set again
    // when this font's differs from the last one set. After a failure Font_GlobalSDFSpread keeps
    // its old value and the next call tries again. This comes before the game shader check because
    // glyphs need the right spread whichever shader draws them.
    if (font->HasGlyphCache() && font->sdfSpread != Font_GlobalSDFSpread) {
        FT_LibraryRec_* library = FontFreeType_Library();
        FT_Int spread = font->sdfSpread;
        if (library != nullptr && FT_Property_Set(library, "bsdf", "spread", &spread) == 0) {
            Font_GlobalSDFSpread = font->sdfSpread;
        } else {
            g_RunnerConsole->Output("Could not set spread value of %d for SDF rendering of font %s\n", font->sdfSpread,
                                    font->name != nullptr ? font->name : "unknown");
        }
    }
    // A game shader that is applied draws the text itself.
    if (Shader_Current() != nullptr) return;
    const FontEffects& e = effects != nullptr ? *effects : font->effects;
    // A shadow pass without dropShadowEnable falls back to mode 1, the effect shader.
    const int mode = !e.effectsEnabled ? 0 : (shadowPass && e.dropShadowEnable ? 2 : 1);
    CShader* shader = s_shaders[mode];
    // Passes do not nest: a second set-up before Font_RestoreShader would save the linear filters
    // set here over the game's own.
    if (shader == nullptr || s_sdfMode != -1) return;
    // Uniforms are sent by handle alone, with no shader named, so the shader has to be applied
    // before them.
    Shader_SetPending(shader);
    Shader_ApplyPending();
    const SDFUniforms u = Font_ComputeSDFUniforms(e, font->sdfSpread);
    if (mode == 2) {
        SetFloats(s_blur.minMax, u.blurMinMax[0], u.blurMinMax[1]);
        SetColour(s_blur.col, e.dropShadowColour, e.dropShadowAlpha);
    } else if (mode == 1) {
        SetFloats(s_effect.drawGlow, e.glowEnable ? 1 : 0);
        SetFloats(s_effect.glowMinMax, u.glowMinMax[0], u.glowMinMax[1]);
        SetColour(s_effect.glowCol, e.glowColour, e.glowAlpha);
        SetFloats(s_effect.drawOutline, e.outlineEnable ? 1 : 0);
        SetFloats(s_effect.outlineThresh, u.outlineThresh);
        SetColour(s_effect.outlineCol, e.outlineColour, e.outlineAlpha);
        SetFloats(s_effect.coreThresh, u.coreThresh);
        SetColour(s_effect.coreCol, e.coreColour, e.coreAlpha);
    }
    // Distance fields are sampled with linear filtering, whatever the game set.
    const int stage = SamplerStage(shader);
    for (int f = 0; f < 2; ++f) {
        s_savedFilters[f] = g_RenderStateManager.GetSamplerState(stage, f);
        g_RenderStateManager.SetSamplerState(stage, f, 1);
    }
    // Recorded last, once there is something to undo; Font_RestoreShader acts on these two.
    s_sdfShader = shader;
    s_sdfMode = mode;
}

// Does nothing if the set-up returned early, so a game shader that was in place stays applied.
void Font_RestoreShader() {
    if (s_sdfMode == -1) return;
    // Going back to no shader is enough, since the set-up only goes ahead when none is current.
    Shader_SetPending(nullptr);
    Shader_ApplyPending();
    const int stage = SamplerStage(s_sdfShader);
    for (int f = 0; f < 2; ++f) g_RenderStateManager.SetSamplerState(stage, f, s_savedFilters[f]);
    s_sdfShader = nullptr;
    s_sdfMode = -1;
}
