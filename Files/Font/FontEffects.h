#pragma once
// The SDF text effects of a font (or of a text layer element): thickened or
// thinned core, glow, outline and drop shadow. Colours are words with red in
// the low byte; only their colour bytes are used, alpha has its own field.
#include <cstdint>

struct FontEffects {
    bool effectsEnabled = false;
    float thickness = 0;
    uint32_t coreColour = 0xFFFFFFFFu;
    float coreAlpha = 1;
    bool glowEnable = false;
    float glowStart = 0;
    float glowEnd = 32;
    uint32_t glowColour = 0xFFFFFFFFu;
    float glowAlpha = 1;
    bool outlineEnable = false;
    float outlineDistance = 1;
    uint32_t outlineColour = 0xFFFFFFFFu;
    float outlineAlpha = 1;
    bool dropShadowEnable = false;
    float dropShadowSoftness = 0;
    float dropShadowOffsetX = 0;
    float dropShadowOffsetY = 0;
    uint32_t dropShadowColour = 0xFF000000u;
    float dropShadowAlpha = 1;
};

class CFontQX;

// True when drawing the font needs a shadow pass: an SDF font, no game
// shader applied, effects enabled with the drop shadow on (the given block,
// else the font's own).
bool Font_UsesEffects(CFontQX* font, const FontEffects* effects);
// Sets the SDF shader up for one pass of a text draw, and undoes it.
void Font_SetupSDFShader(CFontQX* font, bool shadowPass, const FontEffects* effects);
void Font_RestoreShader();
// The uniform values of one pass, as the set-up computes them (exposed so
// that they can be checked without a shader): thresholds of the effect
// mode, or of the blur mode in the shadow pass.
struct SDFUniforms {
    float blurMinMax[2];
    float glowMinMax[2];
    float outlineThresh;
    float coreThresh;
};
SDFUniforms Font_ComputeSDFUniforms(const FontEffects& effects, int spread);
