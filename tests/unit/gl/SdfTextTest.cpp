// Distance-field text: a FreeType font switched to SDF at run time, drawn
// with the game's three SDF shaders (written here: a hard edge at the core
// threshold, an outline band, a shadow at the blur threshold) and read back
// pixel by pixel: plain, outlined and drop-shadowed text, text under a game
// shader, and SDF text in a game without the shaders.
#include <string>
#include <vector>

#include "Files/Font/FontEffects.h"
#include "Files/Font/FontQX.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/Text.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Shader.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"
#include "Files/Sprite/Sprite.h"
#include "tests/support/GameFileBytes.h"
#include "tests/support/CaptureConsole.h"
#include "tests/unit/font/FontFiles.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::BackBufferPixel;
using gltest::GLTest;

namespace {

#define SDF_VERTEX                                                             \
    "vertex = \"#version 120\"\n"                                              \
    "vertex = \"attribute vec3 in_Position;\"\n"                               \
    "vertex = \"attribute vec4 in_Colour;\"\n"                                 \
    "vertex = \"attribute vec2 in_TextureCoord;\"\n"                           \
    "vertex = \"varying vec4 v_colour;\"\n"                                    \
    "vertex = \"varying vec2 v_tex;\"\n"                                       \
    "vertex = \"uniform mat4 qx_Matrices[5];\"\n"                              \
    "vertex = \"void main() {\"\n"                                             \
    "vertex = \"    gl_Position = qx_Matrices[4] * vec4(in_Position, 1.0);\"\n" \
    "vertex = \"    v_colour = in_Colour;\"\n"                                 \
    "vertex = \"    v_tex = in_TextureCoord;\"\n"                              \
    "vertex = \"}\"\n"                                                         \
    "fragment = \"#version 120\"\n"                                            \
    "fragment = \"varying vec4 v_colour;\"\n"                                  \
    "fragment = \"varying vec2 v_tex;\"\n"                                     \
    "fragment = \"uniform sampler2D qx_BaseTexture;\"\n"

const char kSdfShaders[] =
    "[shader __zz_sdf_shader]\n" SDF_VERTEX
    "fragment = \"void main() {\"\n"
    "fragment = \"    float d = texture2D(qx_BaseTexture, v_tex).a;\"\n"
    "fragment = \"    gl_FragColor = vec4(v_colour.rgb, d >= 0.5 ? v_colour.a : 0.0);\"\n"
    "fragment = \"}\"\n"
    "[shader __zz_sdf_effect_shader]\n" SDF_VERTEX
    "fragment = \"uniform float qx_SDF_DrawOutline;\"\n"
    "fragment = \"uniform float qx_SDF_Outline_Thresh;\"\n"
    "fragment = \"uniform vec4 qx_SDF_Outline_Col;\"\n"
    "fragment = \"uniform float qx_SDF_Core_Thresh;\"\n"
    "fragment = \"uniform vec4 qx_SDF_Core_Col;\"\n"
    "fragment = \"void main() {\"\n"
    "fragment = \"    float d = texture2D(qx_BaseTexture, v_tex).a;\"\n"
    "fragment = \"    vec4 c = vec4(0.0);\"\n"
    "fragment = \"    if (qx_SDF_DrawOutline > 0.5 && d >= qx_SDF_Outline_Thresh) c = qx_SDF_Outline_Col;\"\n"
    "fragment = \"    if (d >= qx_SDF_Core_Thresh) c = qx_SDF_Core_Col * v_colour;\"\n"
    "fragment = \"    gl_FragColor = c;\"\n"
    "fragment = \"}\"\n"
    "[shader __zz_sdf_blur_shader]\n" SDF_VERTEX
    "fragment = \"uniform vec2 qx_SDF_Blur_MinMax;\"\n"
    "fragment = \"uniform vec4 qx_SDF_Blur_Col;\"\n"
    "fragment = \"void main() {\"\n"
    "fragment = \"    float d = texture2D(qx_BaseTexture, v_tex).a;\"\n"
    "fragment = \"    gl_FragColor = d >= qx_SDF_Blur_MinMax.x ? qx_SDF_Blur_Col : vec4(0.0);\"\n"
    "fragment = \"}\"\n"
    "[shader sh_blue]\n" SDF_VERTEX
    "fragment = \"void main() { gl_FragColor = texture2D(qx_BaseTexture, v_tex).a >= 0.5 ? vec4(0.0, 0.0, 1.0, 1.0) : vec4(0.0); }\"\n";

constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u;
constexpr int kRow = 30;  // a row through the middle of the I's stem

class SdfText : public GLTest {
protected:
    void SetUp() override {
        files.SetUp();
        Font_Init();
        GR_SetView2D(0, 0, gltest::kWidth, gltest::kHeight, 0);
        GR_SetVisibleArea(0, 0, gltest::kWidth, gltest::kHeight, 0);
        Draw_Colour = kWhite;
        Clear();
    }
    void TearDown() override {
        Graphics::Flush();
        Shader_Free();
        Font_InitSDFShaders();
        GR_Text_Shutdown();
        Font_Free();
        GR_Texture_FreeAll();
        GameImage = GameImageEnd = nullptr;
        GameImageSize = 0;
        files.TearDown();
        GLTest::TearDown();
    }

    void LoadShaders(const std::string& source) {
        file = BuildGame(source);
        GameImage = file.data();
        GameImageSize = static_cast<uint32_t>(file.size());
        GameImageEnd = GameImage + GameImageSize;
        const size_t at = ChunkAt(file, "SHDR");
        Shader_LoadChunk(file.data() + at + 8, FileU32(file, at + 4), file.data());
        Font_InitSDFShaders();
    }
    // DejaVu Sans at 48 points, switched to distance fields.
    CFontQX* AddSdfFont() {
        const int32_t index = Font_Add("DejaVuSans.ttf", 48, false, false, 32, 127);
        EXPECT_GE(index, 0);
        GR_Text_SetFont(index);
        CFontQX* font = Font_Get(index);
        font->SetSDF(true);
        return font;
    }
    void Clear() {
        Graphics::Flush();
        GR_Draw_Clear(kBlack);
    }
    void DrawI(float x) {
        Clear();
        GR_Text_Draw(x, 0, "I", -1, -1);
        Graphics::Flush();
    }
    // Row kRow between x0 and x1: W white, r red, g green, b blue, . black,
    // ? anything else.
    static std::string Row(int x0, int x1) {
        std::string row;
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = BackBufferPixel(x, kRow);
            row += p == kWhite ? 'W' : p == kRed ? 'r' : p == kGreen ? 'g' : p == 0xFFFF0000u ? 'b' : p == kBlack ? '.' : '?';
        }
        return row;
    }
    // The first and last columns of the white run on row kRow.
    static void Stem(int* left, int* right) {
        *left = *right = -1;
        for (int x = 0; x < gltest::kWidth; ++x) {
            if (BackBufferPixel(x, kRow) != kWhite) continue;
            if (*left < 0) *left = x;
            *right = x;
        }
    }

    FontFiles files;
    std::vector<uint8_t> file;
};

TEST_F(SdfText, PlainOutlineAndDropShadow) {
    LoadShaders(kSdfShaders);
    CFontQX* font = AddSdfFont();
    ASSERT_EQ(font->GetSDFSpread(), 8);

    // Plain: the hard edge at 0.5 gives a solid white stem on black.
    DrawI(10);
    int left, right;
    Stem(&left, &right);
    ASSERT_GT(left, 10);
    ASSERT_GE(right - left, 3) << Row(0, gltest::kWidth);
    EXPECT_EQ(Row(left - 6, left), "......");
    EXPECT_EQ(Row(right + 1, right + 7), "......");

    // Outline 3 pixels out: a red band 1 to 2 pixels off the edge, black at
    // 5; the core keeps its place.
    font->effects.effectsEnabled = true;
    font->effects.outlineEnable = true;
    font->effects.outlineDistance = 3;
    font->effects.outlineColour = kRed;
    DrawI(10);
    int l2, r2;
    Stem(&l2, &r2);
    EXPECT_EQ(l2, left);
    EXPECT_EQ(r2, right);
    EXPECT_EQ(Row(left - 2, left), "rr");
    EXPECT_EQ(Row(right + 1, right + 3), "rr");
    EXPECT_EQ(Row(left - 6, left - 4), "..");

    // A green drop shadow 12 pixels right: drawn first, the white core over it.
    font->effects.outlineEnable = false;
    font->effects.dropShadowEnable = true;
    font->effects.dropShadowOffsetX = 12;
    font->effects.dropShadowColour = kGreen;
    DrawI(10);
    EXPECT_EQ(Row(left, right + 1), std::string(right - left + 1, 'W'));
    EXPECT_EQ(Row(left + 12, right + 13), std::string(right - left + 1, 'g'));
    EXPECT_EQ(Row(right + 1, left + 12), std::string(left + 11 - right, '.'));
    // The shadow pass leaves nothing behind: shading and filters are back.
    EXPECT_EQ(Shader_Current(), nullptr);
}

TEST_F(SdfText, AGameShaderDrawsTheTextInOnePass) {
    LoadShaders(kSdfShaders);
    CFontQX* font = AddSdfFont();
    font->effects.effectsEnabled = true;
    font->effects.dropShadowEnable = true;
    font->effects.dropShadowOffsetX = 12;
    font->effects.dropShadowColour = kGreen;
    EXPECT_TRUE(Font_UsesEffects(font, nullptr));
    Shader_Set(Shader_FindByName("sh_blue"));
    EXPECT_FALSE(Font_UsesEffects(font, nullptr));
    DrawI(10);
    const std::string row = Row(0, gltest::kWidth);
    EXPECT_NE(row.find('b'), std::string::npos) << row;
    EXPECT_EQ(row.find('g'), std::string::npos) << row;
    EXPECT_EQ(Shader_Current(), Shader_Get(Shader_FindByName("sh_blue")));
    Shader_Set(-1);
}

TEST_F(SdfText, WithoutTheShadersTextIsShadedAsUsual) {
    LoadShaders("[shader sh_other]\n" SDF_VERTEX "fragment = \"void main() { gl_FragColor = vec4(1.0); }\"\n");
    CFontQX* font = AddSdfFont();
    font->effects.effectsEnabled = true;
    RunnerConsoleCapture log;
    DrawI(10);
    // The distance field shows as a soft grey ramp around the stem.
    const std::string row = Row(0, gltest::kWidth);
    EXPECT_NE(row.find('?'), std::string::npos) << row;
    EXPECT_EQ(Shader_Current(), nullptr);
    EXPECT_EQ(log.text, "");
}

}  // namespace
