// Programs: the built-in families link, a broken shader is reported and
// leaves drawing to the built-ins, samplers get their stages, uniforms their
// handles, and the lights pick the program variant.
#include "Files/Graphics/GraphicsShaders.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics_API/CommonOpenGL/GLProgram.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"
#include "Platform/MemoryManager.h"
#include "tests/support/CaptureConsole.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::GLTest;

namespace {

// Builds programs from source text and checks what is recorded about them: the id or failure,
// sampler stages, attribute usages and uniform handles. Most tests that make a program pair this
// vertex shader with a small fragment shader of their own. A program set as pending takes effect
// at the next flush, and -1 stands for the built-in programs. Lights, fog and the alpha test are
// global state that decides which built-in program is used, so the tests that turn them on turn
// them off again before they end.
const char* const kVertex =
    "#version 120\nattribute vec3 in_Position;\nattribute vec4 in_Colour;\nattribute vec4 in_Colour1;\n"
    "attribute vec2 in_TextureCoord;\nvarying vec4 v_c;\nvarying vec2 v_t;\nuniform mat4 qx_Matrices[5];\n"
    "void main() { gl_Position = qx_Matrices[4] * vec4(in_Position, 1.0); v_c = in_Colour + in_Colour1; "
    "v_t = in_TextureCoord; }\n";

TEST_F(GLTest, EveryBuiltinProgramLinks) { EXPECT_TRUE(Graphics::BuiltinProgramsLinked()); }

// Each failing source must give -1, write the compiler's text both to the log and to the caller's
// error pointer, and leave no GL error pending. The final quad then shows that drawing still works
// after the failures.
TEST_F(GLTest, ABrokenShaderIsReportedAndNothingIsLeftSet) {
    struct Case {
        const char* vertex;
        const char* fragment;
        const char* name;
        bool fragmentFailed;
        const char* logged;
    } cases[] = {
        {"#version 120\nvoid main() { gl_Position = nonsense; }\n", "#version 120\nvoid main() {}\n", nullptr, false,
         "Error compiling shader:\n"},
        {kVertex, "#version 120\nvoid main() { gl_FragColor = ; }\n", nullptr, true, "Error compiling shader:\n"},
        // A game's shader is named in the report, whichever stage fails.
        {"#version 120\nvoid main() { gl_Position = nonsense; }\n", "#version 120\nvoid main() {}\n", "sh_vertex",
         false, "Error compiling shader sh_vertex:\n"},
        {kVertex, "#version 120\nvoid main() { gl_FragColor = ; }\n", "sh_fragment", true,
         "Error compiling shader sh_fragment:\n"},
        {"", "#version 120\nvoid main() {}\n", nullptr, false, nullptr},  // no text: no program, nothing to report
    };
    for (const Case& c : cases) {
        RunnerConsoleCapture log;
        char* error = nullptr;
        // Starts as the opposite of the expected value, so the check below passes only if
        // CreateProgram really writes the flag.
        bool fragmentFailed = !c.fragmentFailed;
        EXPECT_EQ(Graphics::CreateProgram(c.vertex, c.fragment, &error, &fragmentFailed, 0, nullptr, c.name), -1);
        // The row with an empty vertex shader has no expected log text, and for it neither the
        // error pointer nor the stage flag is checked.
        if (c.logged != nullptr) {
            EXPECT_NE(log.text.find(c.logged), std::string::npos) << log.text;
            ASSERT_NE(error, nullptr);
            // The logged copy must hold the same text that the caller received, not just the
            // heading.
            EXPECT_NE(log.text.find(std::string("Copying error ") + error), std::string::npos);
            EXPECT_EQ(fragmentFailed, c.fragmentFailed);
        }
        // The error text is handed to the caller, who releases it through MemoryManager. For the
        // row without an error the pointer may still be null here.
        MemoryManager::Free(error);
        EXPECT_EQ(gltest::TakeGLError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // Setting the failed program draws with the built-ins.
    Graphics::SetPendingProgram(-1);
    GR_Draw_Clear(0xFF000000u);
    Graphics::DrawTexturedQuad(nullptr, 0xFF00FF00u, 0, 0, 8, 8, 0, 0, 1, 1);
    // The quad has no texture and covers (0, 0) to (8, 8), so its own opaque green must come back
    // unchanged at (3, 3).
    EXPECT_EQ(gltest::BackBufferPixel(3, 3), 0xFF00FF00u);
}

TEST_F(GLTest, SamplersTakeStagesWithTheBaseTextureFirst) {
    // u_other is declared ahead of qx_BaseTexture, so stage 0 for the base texture has to come
    // from its name and not from the order of declaration.
    const char* fragmentWithBase =
        "#version 120\nuniform sampler2D u_other;\nuniform sampler2D qx_BaseTexture;\nvarying vec2 v_t;\nvarying vec4 v_c;\n"
        "void main() { gl_FragColor = v_c * texture2D(qx_BaseTexture, v_t) + texture2D(u_other, v_t); }\n";
    const char* fragmentWithout =
        "#version 120\nuniform sampler2D u_a;\nuniform sampler2D u_b;\nvarying vec2 v_t;\nvarying vec4 v_c;\n"
        "void main() { gl_FragColor = v_c * texture2D(u_a, v_t) + texture2D(u_b, v_t); }\n";
    const int32_t withBase = Graphics::CreateProgram(kVertex, fragmentWithBase, nullptr, nullptr, 0, nullptr);
    ASSERT_GE(withBase, 0);
    EXPECT_EQ(Graphics::Shader_GetSamplerIndexOfProgram(withBase, "qx_BaseTexture"), 0);
    EXPECT_EQ(Graphics::Shader_GetSamplerIndexOfProgram(withBase, "u_other"), 1);
    const int32_t without = Graphics::CreateProgram(kVertex, fragmentWithout, nullptr, nullptr, 0, nullptr);
    ASSERT_GE(without, 0);
    const int a = Graphics::Shader_GetSamplerIndexOfProgram(without, "u_a");
    const int b = Graphics::Shader_GetSamplerIndexOfProgram(without, "u_b");
    // Without a base texture neither sampler has a claim to stage 0, so the sum accepts 0 and 1
    // either way round.
    EXPECT_EQ(a + b, 1);  // 0 and 1 in the order GL enumerates them
    // An unknown name gives -1, which cannot be mistaken for a stage.
    EXPECT_EQ(Graphics::Shader_GetSamplerIndexOfProgram(without, "u_missing"), -1);
    EXPECT_EQ(Graphics::GetProgram(without)->samplerCount, 2);
}

TEST_F(GLTest, DeclaredAttributesGetUsagesAndIndexes) {
    const char* fragment = "#version 120\nvarying vec4 v_c;\nvarying vec2 v_t;\nvoid main() { gl_FragColor = v_c; }\n";
    // These names go to CreateProgram together with their count, and the declared entries are
    // checked in this same order.
    const char* names[] = {"in_Position", "in_Colour", "in_Colour1", "in_TextureCoord"};
    const int32_t id = Graphics::CreateProgram(kVertex, fragment, nullptr, nullptr, 4, names);
    ASSERT_GE(id, 0);
    const GLProgram* p = Graphics::GetProgram(id);
    ASSERT_EQ(p->declaredCount, 4);
    // Pairs of usage and usage index. The two colours share usage 2 and differ by index: in_Colour
    // gets 0 and in_Colour1 gets 1.
    const int expected[4][2] = {{1, 0}, {2, 0}, {2, 1}, {4, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p->declared[i].usage, expected[i][0]) << names[i];
        EXPECT_EQ(p->declared[i].usageIndex, expected[i][1]) << names[i];
    }
}

TEST_F(GLTest, UniformSettersCutToTheUniformsShapeAndRefuseBadHandles) {
    const char* fragment =
        "#version 120\nuniform vec2 u_pair;\nvarying vec4 v_c;\nvoid main() { gl_FragColor = v_c * u_pair.xyxy; }\n";
    const int32_t id = Graphics::CreateProgram(kVertex, fragment, nullptr, nullptr, 0, nullptr);
    ASSERT_GE(id, 0);
    Graphics::SetPendingProgram(id);
    // The uniform setters work on the program in effect, so the pending program has to be flushed
    // in before any value is set.
    Graphics::Flush();
    const int32_t handle = Graphics::Shader_GetUniformOfProgram(id, "u_pair");
    ASSERT_GE(handle, 0);
    const double values[4] = {0.25, 0.5, 0.75, 1.0};
    EXPECT_TRUE(Graphics::Shader_SetUniformF(handle, 4, values));  // two of the four are sent
    GLfloat read[4] = {};
    // Reads the value back from GL itself. The handle is an index into the program's uniforms, not
    // a GL location, so the location has to be looked up through that entry.
    g_GL.GetUniformfv(Graphics::GetProgram(id)->program, Graphics::GetProgram(id)->uniforms[handle].location, read);
    // The values are exact in binary, so passing from double to float does not change them.
    EXPECT_FLOAT_EQ(read[0], 0.25f);
    EXPECT_FLOAT_EQ(read[1], 0.5f);
    // Handles below zero and past the program's uniforms return false instead of reaching GL.
    EXPECT_FALSE(Graphics::Shader_SetUniformF(-1, 1, values));
    EXPECT_FALSE(Graphics::Shader_SetUniformF(handle + 100, 1, values));
    Graphics::SetPendingProgram(-1);
    Graphics::Flush();
    // The handle that worked above is now refused, since a handle means something only while its
    // program is set.
    EXPECT_FALSE(Graphics::Shader_SetUniformF(handle, 1, values));  // no shader set
}

TEST_F(GLTest, EnabledLightsPickTheLightTableIndex) {
    // Lights 0 and 3 are directional and light 5 is a point light. Defining a light does not
    // switch it on; that is done separately below.
    Graphics::DefineDirectionalLight(0, 0xFFFFFF, 0, 0, 1);
    Graphics::DefineDirectionalLight(3, 0xFFFFFF, 0, 1, 0);
    Graphics::DefinePointLight(5, 0xFFFFFF, 0, 0, 0, 100);
    Graphics::EnableLight(0, true);
    Graphics::EnableLight(3, true);
    Graphics::EnableLight(5, true);
    // The index is not the number of lights: three are enabled here and it is 2, while with none
    // enabled it is 0.
    EXPECT_EQ(Graphics::GetLightTableIndex(), 2);
    int lights = 0;
    // Lighting is switched on directly in the shared GL state. With it on, the chosen program
    // reports the same light index, 2.
    Graphics::g_GLState.lighting = true;
    EXPECT_NE(Graphics::ChooseBuiltinProgram(15, &lights), nullptr);
    EXPECT_EQ(lights, 2);
    Graphics::g_GLState.lighting = false;
    EXPECT_EQ(Graphics::ChooseBuiltinProgram(1, &lights), nullptr);  // position alone: no program
    for (int i : {0, 3, 5}) Graphics::EnableLight(i, false);
    EXPECT_EQ(Graphics::GetLightTableIndex(), 0);
}

TEST_F(GLTest, FogAndAlphaTestPickTheirVariantAndDraw) {
    GR_Draw_Clear(0xFF000000u);
    g_RenderStateManager.SetRenderState(rs::ALPHATESTENABLE, 1);
    // The reference is compared with the alpha byte: 0x80 is 128, not above 200, and 0xFF is 255,
    // which passes. The quads lie at separate x ranges, so each result can be read without the
    // others covering it.
    g_RenderStateManager.SetRenderState(rs::ALPHATESTREF, 200);
    // Alpha 0x80 is at or below the reference: discarded.
    Graphics::DrawTexturedQuad(nullptr, 0x80FFFFFFu, 0, 0, 8, 8, 0, 0, 1, 1);
    Graphics::DrawTexturedQuad(nullptr, 0xFF0000FFu, 16, 0, 24, 8, 0, 0, 1, 1);
    EXPECT_EQ(gltest::BackBufferPixel(3, 3), 0xFF000000u);
    EXPECT_EQ(gltest::BackBufferPixel(19, 3), 0xFF0000FFu);
    // The alpha test goes off before the fog part, so that part depends on the fog alone.
    g_RenderStateManager.SetRenderState(rs::ALPHATESTENABLE, 0);
    // Fog starting behind the eye covers everything in the fog colour.
    GR_SetFog(true, 0x00FF00, -40000.0f, -39999.0f);
    Graphics::DrawTexturedQuad(nullptr, 0xFF0000FFu, 32, 0, 40, 8, 0, 0, 1, 1);
    // The quad is red, so reading pure green means the fog replaced its colour completely.
    EXPECT_EQ(gltest::BackBufferPixel(35, 3), 0xFF00FF00u);
    GR_SetFog(false, 0, 0, 0);
}

}  // namespace
