// SDF effect thresholds and the decision to draw a shadow pass.
#include <gtest/gtest.h>

#include "Files/Font/FontEffects.h"
#include "Files/Font/FontQX.h"
#include "TestFonts.h"

namespace {

TEST(FontEffects, ThresholdsFromDistances) {
    FontEffects e;
    e.thickness = 0;
    e.outlineDistance = 2;
    SDFUniforms u = Font_ComputeSDFUniforms(e, 8);  // k = 1/16
    EXPECT_FLOAT_EQ(u.coreThresh, 0.5f);
    EXPECT_FLOAT_EQ(u.outlineThresh, 0.375f);
    EXPECT_FLOAT_EQ(u.glowMinMax[0], 0.001f);  // glow end 32: 1 - (2 + 0.5) is clamped up
    EXPECT_FLOAT_EQ(u.glowMinMax[1], 0.5f);

    // Thresholds beyond (0, 1) are clamped, except the blur's upper value.
    e.thickness = -11.2f;  // T = 1 - (-0.7 + 0.5) = 1.2
    e.dropShadowSoftness = 0;
    u = Font_ComputeSDFUniforms(e, 8);
    EXPECT_FLOAT_EQ(u.coreThresh, 0.9999f);
    EXPECT_FLOAT_EQ(u.blurMinMax[0], 0.9999f);
    EXPECT_NEAR(u.blurMinMax[1], 1.2f, 1e-5f);
    e.thickness = 14.4f;  // T = 1 - (0.9 + 0.5) = -0.4
    u = Font_ComputeSDFUniforms(e, 8);
    EXPECT_FLOAT_EQ(u.coreThresh, 0.001f);
    EXPECT_NEAR(u.blurMinMax[1], -0.4f, 1e-5f);
}

TEST(FontEffects, ShadowPassOnlyForSDFFontsWithEffectsAndADropShadow) {
    CFontQX* font = MakeMonospaced(10);
    struct Case {
        bool sdf, effects, shadow;
        bool passes;
    } cases[] = {
        {true, true, true, true},
        {true, true, false, false},
        {true, false, true, false},
        {false, true, true, false},
    };
    for (const Case& c : cases) {
        font->sdfEnabled = c.sdf;
        font->effects.effectsEnabled = c.effects;
        font->effects.dropShadowEnable = c.shadow;
        EXPECT_EQ(Font_UsesEffects(font, nullptr), c.passes) << c.sdf << c.effects << c.shadow;
    }
    // A text element's own settings replace the font's.
    FontEffects own;
    own.effectsEnabled = true;
    own.dropShadowEnable = true;
    font->sdfEnabled = true;
    font->effects.effectsEnabled = false;
    EXPECT_TRUE(Font_UsesEffects(font, &own));
    EXPECT_FALSE(Font_UsesEffects(nullptr, &own));
    delete font;
}

}  // namespace
