// The game's shaders: SHDR records written by the builder and read in place
// (damaged ones fail the load instead of being followed), shaders that fail
// to compile keep their error text, and drawing with a game shader selected
// through the built-ins, whose uniform setters cut the batch first.
#include <cmath>
#include <string>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValueArray.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/GraphicsShaders.h"
#include "Files/Graphics/Lights.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/Shader.h"
#include "Files/Graphics_API/CommonOpenGL/GLProgram.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/GameFileBytes.h"
#include "tests/support/CaptureConsole.h"
#include "tests/unit/gl/GLTestContext.h"
#include "tests/unit/values/ValuesTestSupport.h"

using gltest::BackBufferPixel;
using gltest::GLTest;

namespace {

// Builds a small game file from shader source text, loads its SHDR chunk and checks the shader
// table, the drawn pixels and the uniform values held by GL. A test installs the bytes with Use,
// then calls LoadChunk, and after that works through the registered built-ins or the table itself.
// The four sections below become slots 0 to 3: one that compiles, an empty slot, one with a faulty
// fragment text and one with no texts. The game image pointers, the damage flag and the shader
// table are global, so teardown clears them.
const char kShaders[] = R"(
[shader sh_tint]
vertex = "#version 120"
vertex = "attribute vec3 in_Position;"
vertex = "attribute vec4 in_Colour;"
vertex = "attribute vec2 in_TextureCoord;"
vertex = "varying vec4 v_colour;"
vertex = "varying vec2 v_tex;"
vertex = "uniform mat4 qx_Matrices[5];"
vertex = "void main() {"
vertex = "    gl_Position = qx_Matrices[4] * vec4(in_Position, 1.0);"
vertex = "    v_colour = in_Colour;"
vertex = "    v_tex = in_TextureCoord;"
vertex = "}"
fragment = "#version 120"
fragment = "varying vec4 v_colour;"
fragment = "varying vec2 v_tex;"
fragment = "uniform sampler2D qx_BaseTexture;"
fragment = "uniform vec4 u_tint;"
fragment = "uniform vec2 u_pair[4];"
fragment = "uniform vec4 qx_AmbientColour;"
fragment = "uniform vec4 qx_Lights_Colour[8];"
fragment = "void main() {"
fragment = "    gl_FragColor = u_tint * v_colour * texture2D(qx_BaseTexture, v_tex);"
fragment = "    if (qx_AmbientColour.a < -1.0 || qx_Lights_Colour[1].r < -1.0 || u_pair[3].x < -1.0e9) gl_FragColor = vec4(0.0);"
fragment = "}"
attributes = "in_Position", "in_Colour", "in_TextureCoord"

[shader none]

[shader sh_broken]
vertex = "#version 120"
vertex = "void main() { gl_Position = vec4(0.0); }"
fragment = "#version 120"
fragment = "void main() { gl_FragColor = nonsense; }"
version = 1
extra = "abc"
extra = "defgh"

[shader sh_empty]
version = 0
)";

// Colours are packed with alpha in the top byte, then blue, green and red, so 0xFF0000FF is red
// and 0xFFFF0000 is blue.
constexpr uint32_t kBlack = 0xFF000000u;

class ShaderResources : public GLTest {
protected:
    void SetUp() override {
        Builtin_FreeTable();
        Shader_RegisterBuiltins();
        // View and visible area match the window, so quad coordinates are also pixel coordinates
        // and the tests can read back the middle of a quad directly.
        GR_SetView2D(0, 0, gltest::kWidth, gltest::kHeight, 0);
        GR_SetVisibleArea(0, 0, gltest::kWidth, gltest::kHeight, 0);
        // Flushing first keeps geometry still batched from before from being drawn over the
        // cleared window.
        Graphics::Flush();
        GR_Draw_Clear(kBlack);
    }
    void TearDown() override {
        // Batched geometry may still need a game shader, so it is drawn before the shaders are
        // freed.
        Graphics::Flush();
        Shader_Free();
        Builtin_FreeTable();
        GameImage = GameImageEnd = nullptr;
        GameImageSize = 0;
        // The damage flag outlives a load, and left set it would make the next test's file look
        // damaged.
        GameFile_ClearDamage();
        GLTest::TearDown();
    }

    void Use(std::vector<uint8_t> bytes) {
        // The pointers are set after the move because they must refer to the buffer the fixture
        // now owns. This step just installs the bytes; LoadChunk has to follow before the table
        // matches them.
        file = std::move(bytes);
        GameImage = file.data();
        GameImageSize = static_cast<uint32_t>(file.size());
        GameImageEnd = GameImage + GameImageSize;
    }
    // Reads the SHDR chunk of the current file; the log it printed.
    std::string LoadChunk() {
        RunnerConsoleCapture log;
        const size_t at = ChunkAt(file, "SHDR");
        // A chunk starts with a four-byte tag and a four-byte length, so its data begins at 8. The
        // file's start goes along as well because the offsets stored in the records count from
        // there.
        Shader_LoadChunk(file.data() + at + 8, FileU32(file, at + 4), file.data());
        return log.text;
    }

    RValue Call(const char* name, std::vector<RValue> args) {
        return CallBuiltinNamed(name, static_cast<int>(args.size()), args.data());
    }

    static RValue Array(const std::vector<double>& items) {
        RValue array;
        RValue_NewArray(&array);
        // Slots are written from the last down to the first. An empty list skips the loop and
        // gives an array without items, which the array count refusals below rely on.
        for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
            RValue v = Real(items[static_cast<size_t>(i)]);
            Array_WriteSlot(&array, &v, nullptr, i);
        }
        return array;
    }

    // A uniform's current value in the shader's program.
    static std::vector<float> UniformValue(const CShader* shader, const char* name, int components) {
        const GLProgram* p = Graphics::GetProgram(shader->programId);
        // Room for a mat4, the largest uniform read here. GL writes as many floats as the uniform
        // has, whatever the caller asks for, so a buffer sized by components could overflow.
        float v[16] = {};
        g_GL.GetUniformfv(p->program, g_GL.GetUniformLocation(p->program, name), v);
        return std::vector<float>(v, v + components);
    }

    // An 8 by 8 quad without a texture. It samples as white under a game shader, so the pixel
    // shows the tint alone.
    static void WhiteQuad(float x) { Graphics::DrawTexturedQuad(nullptr, 0xFFFFFFFFu, x, 0, x + 8, 8, 0, 0, 1, 1); }

    // GameImage points into this buffer, so it has to stay alive and unchanged in size while a
    // loaded chunk is in use.
    std::vector<uint8_t> file;
    ErrorCapture errors;
};

TEST_F(ShaderResources, RecordsFillTheTable) {
    Use(BuildGame(kShaders));
    const std::string log = LoadChunk();
    ASSERT_FALSE(GameFile_IsDamaged());
    // The empty slot counts too, so ids keep the position of their record; index 1 has no shader
    // and index 4 is the first one past the end.
    ASSERT_EQ(Shader_Count(), 4);
    EXPECT_FALSE(Shader_Exists(1));
    EXPECT_STREQ(Shader_GetName(1), "<undefined>");
    EXPECT_STREQ(Shader_GetName(4), "<undefined>");
    EXPECT_EQ(Shader_FindByName("sh_empty"), 3);
    // Names are matched with case, so the upper-case spelling finds nothing.
    EXPECT_EQ(Shader_FindByName("SH_EMPTY"), -1);
    std::vector<int32_t> ids;
    Shader_GetIds(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2, 3}));

    const CShader* tint = Shader_Get(0);
    EXPECT_EQ(tint->id, 0);
    EXPECT_EQ(tint->type, 1);
    EXPECT_EQ(tint->errorText, nullptr);
    EXPECT_GE(tint->programId, 0);
    ASSERT_EQ(tint->attributeCount, 3);
    EXPECT_STREQ(tint->attributeNames[2], "in_TextureCoord");
    EXPECT_EQ(tint->texts[0], nullptr);
    EXPECT_EQ(tint->baseTextureStage, 0);
    EXPECT_GE(tint->matricesHandle, 0);
    // A linker may drop uniforms that do not affect the output. The odd condition at the end of
    // the tint shader's fragment text uses the ambient, light and pair uniforms, which gives them
    // locations to find.
    EXPECT_GE(tint->ambientColourHandle, 0);
    EXPECT_GE(tint->lightsColourHandle, 0);
    EXPECT_EQ(tint->lightsDirectionHandle, -1);  // not declared
    EXPECT_EQ(tint->lightingEnabledHandle, -1);

    // Failing to compile: the driver's text is kept, no program, no handles.
    const CShader* broken = Shader_Get(2);
    ASSERT_NE(broken->errorText, nullptr);
    // The loader has its own fallback text for shaders that bring no message, so a different text
    // here shows that the compiler's words were kept.
    EXPECT_STRNE(broken->errorText, "Invalid shader");
    EXPECT_TRUE(broken->fragmentFailed);
    EXPECT_EQ(broken->programId, -1);
    // Without a program the handles stay 0, while a uniform missing from a linked program gives
    // -1. A handle is therefore meaningless until programId is known to be valid.
    EXPECT_EQ(broken->matricesHandle, 0);
    // Compared by length, 5 bytes for the second extra, because the data is a counted block and
    // not necessarily a terminated string.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(broken->extraSources[1]), 5), "defgh");
    EXPECT_EQ(broken->extraLengths[0], 3);
    EXPECT_EQ(broken->extraSources[2], nullptr);
    // The report of the failed compile names the shader.
    EXPECT_NE(log.find("Error compiling shader sh_broken:\n"), std::string::npos) << log;

    // No texts at all: the back end has nothing to say, the loader names it.
    const CShader* empty = Shader_Get(3);
    EXPECT_STREQ(empty->errorText, "Invalid shader");
    EXPECT_NE(log.find("Invalid shader (is it marked as incompatible type for this target?) \"sh_empty\":\n"),
              std::string::npos)
        << log;
    // The loader's message puts the name in quotes and the compile report does not, so this shows
    // that the broken shader was reported once, by the compile step.
    EXPECT_EQ(log.find("\"sh_broken\""), std::string::npos);

    EXPECT_EQ(Call("shader_is_compiled", {Real(0)}).real, 1);
    EXPECT_EQ(Call("shader_is_compiled", {Real(2)}).real, 0);
    EXPECT_EQ(Call("shader_is_compiled", {Real(3)}).real, 0);
    // Failed shaders answer 0 quietly. The check stands before the next call because an empty slot
    // also answers 0 but does report an error.
    EXPECT_FALSE(errors.Reported());
    EXPECT_EQ(Call("shader_is_compiled", {Real(1)}).real, 0);  // empty slot
    EXPECT_NE(errors.Text().find("Illegal shader handle"), std::string::npos);

    // Reading the chunk again rebuilds the table.
    LoadChunk();
    // Still 4 and not 8: the second load replaces the records and does not append to them.
    EXPECT_EQ(Shader_Count(), 4);
    EXPECT_STREQ(Shader_GetName(2), "sh_broken");
}

TEST_F(ShaderResources, DamagedRecordsFailTheLoad) {
    struct Case {
        const char* name;
        // Receives the offset of the chunk's data, where the record count is followed by the
        // record offsets, and the offset of the first record. Inside the record the name is at 0,
        // the fragment text at 20, the attribute count at 40 and the first attribute name at 44.
        // The first extra's length at 52 + 4 holds for a record with exactly one attribute, as
        // built below.
        void (*damage)(std::vector<uint8_t>& f, size_t chunk, size_t record);
    } cases[] = {
        {"chunk count beyond the chunk", [](std::vector<uint8_t>& f, size_t chunk, size_t) { SetFileU32(f, chunk, 0x01000000); }},
        {"record outside the file", [](std::vector<uint8_t>& f, size_t chunk, size_t) { SetFileU32(f, chunk + 4, 0x7FFFFFF0); }},
        {"name outside the file", [](std::vector<uint8_t>& f, size_t, size_t record) { SetFileU32(f, record, 0xFFFFFF00); }},
        {"fragment text outside the file", [](std::vector<uint8_t>& f, size_t, size_t record) { SetFileU32(f, record + 20, static_cast<uint32_t>(f.size()) + 4); }},
        {"negative attribute count", [](std::vector<uint8_t>& f, size_t, size_t record) { SetFileU32(f, record + 40, 0xFFFFFFFF); }},
        {"attribute count beyond the file", [](std::vector<uint8_t>& f, size_t, size_t record) { SetFileU32(f, record + 40, 0x10000000); }},
        {"attribute name outside the file", [](std::vector<uint8_t>& f, size_t, size_t record) { SetFileU32(f, record + 44, 0xFFFFFFF0); }},
        {"extra source longer than the file", [](std::vector<uint8_t>& f, size_t, size_t record) { SetFileU32(f, record + 52 + 4, 0x7FFFFFFF); }},
        {"negative extra length", [](std::vector<uint8_t>& f, size_t, size_t record) { SetFileU32(f, record + 52 + 4, 0xFFFFFFFE); }},
    };
    for (const Case& c : cases) {
        // Each case starts from a freshly built file, so one changed field is the sole reason for
        // the load to fail.
        std::vector<uint8_t> built = BuildGame(
            "[shader s]\nvertex = \"v\"\nfragment = \"f\"\nattributes = \"in_Position\"\nversion = 1\nextra = \"x\"\n");
        const size_t chunk = ChunkData(built, "SHDR");
        const size_t record = FileU32(built, chunk + 4);
        c.damage(built, chunk, record);
        Use(built);
        LoadChunk();
        EXPECT_TRUE(GameFile_IsDamaged()) << c.name;
        // A damaged record must not leave a partly read shader in the table.
        EXPECT_EQ(Shader_Get(0), nullptr) << c.name;
        // Cleared for each case, so the next one has to raise the flag itself.
        GameFile_ClearDamage();
    }
}

TEST_F(ShaderResources, DrawingWithAGameShader) {
    Use(BuildGame(kShaders));
    LoadChunk();
    const double tint = Call("shader_get_uniform", {Real(0), Str("u_tint")}).real;
    ASSERT_GE(tint, 0);
    EXPECT_EQ(Call("shader_get_uniform", {Real(0), Str("u_missing")}).real, -1);
    EXPECT_EQ(Call("shader_get_sampler_index", {Real(0), Str("qx_BaseTexture")}).real, 0);

    Call("shader_set", {Real(0)});
    EXPECT_EQ(Call("shader_current", {}).real, 0);
    // Green tint times white gives the green expected at x 4. The quad is still batched when the
    // tint changes to red below.
    Call("shader_set_uniform_f", {Real(tint), Real(0), Real(1), Real(0), Real(1)});
    WhiteQuad(0);
    // The setter cuts the batch: the first quad keeps green.
    Call("shader_set_uniform_f", {Real(tint), Real(1), Real(0), Real(0), Real(1)});
    WhiteQuad(10);
    Call("shader_reset", {Real(0)});
    EXPECT_EQ(Call("shader_current", {}).real, -1);
    // Blue under the red tint would come out black, so blue at x 24 proves that the reset took the
    // game shader out of use.
    Graphics::DrawTexturedQuad(nullptr, 0xFFFF0000u, 20, 0, 28, 8, 0, 0, 1, 1);
    // A shader that failed to compile draws with the built-in programs.
    Call("shader_set", {Real(2)});
    EXPECT_EQ(Call("shader_current", {}).real, 2);
    // Yellow survives here for the same reason: the shader is selected and reported as current,
    // yet it has no program that could tint the quad.
    Graphics::DrawTexturedQuad(nullptr, 0xFF00FFFFu, 30, 0, 38, 8, 0, 0, 1, 1);
    Call("shader_set", {Real(-1)});
    // The last quad is still in the batch, and pixels can be read back only after it is drawn.
    Graphics::Flush();
    EXPECT_EQ(BackBufferPixel(4, 4), 0xFF00FF00u);
    EXPECT_EQ(BackBufferPixel(14, 4), 0xFF0000FFu);
    EXPECT_EQ(BackBufferPixel(24, 4), 0xFFFF0000u);
    EXPECT_EQ(BackBufferPixel(34, 4), 0xFF00FFFFu);
    // Also covers the quiet outcomes above: a missing uniform, selecting a shader that failed to
    // compile and selecting -1 are not errors.
    EXPECT_FALSE(errors.Reported()) << errors.Text();

    // An id outside the table is refused and the selection stays.
    Call("shader_set", {Real(0)});
    // The table ends at 3, so 7 is refused, and shader 0 stays selected for both the built-in and
    // the C++ side.
    Call("shader_set", {Real(7)});
    EXPECT_NE(errors.Text().find("Illegal shader handle"), std::string::npos);
    EXPECT_EQ(Call("shader_current", {}).real, 0);
    EXPECT_EQ(Shader_Current(), Shader_Get(0));
}

TEST_F(ShaderResources, UniformValuesReachTheSelectedShader) {
    Use(BuildGame(kShaders));
    LoadChunk();
    CShader* shader = Shader_Get(0);
    const double tint = Call("shader_get_uniform", {Real(0), Str("u_tint")}).real;
    const double pair = Call("shader_get_uniform", {Real(0), Str("u_pair")}).real;
    // The setters take a uniform handle but no shader, so they write to the shader that is
    // current.
    Call("shader_set", {Real(0)});
    // The cases build on each other: the two short calls on the tint expect the values left by the
    // full call before them. Array values 1 to 5 fill the pairs as (1, 2), (3, 4), (5, 0).
    struct Case {
        const char* builtin;
        std::vector<RValue> args;
        const char* uniform;
        std::vector<float> expected;
    } cases[] = {
        // Two of three values fit a vec2; a vec4 takes no 3-value call.
        {"shader_set_uniform_f", {Real(pair), Real(1), Real(2), Real(3)}, "u_pair[0]", {1, 2}},
        {"shader_set_uniform_f", {Real(tint), Real(0.5), Real(0.25), Real(0.125), Real(1)}, "u_tint", {0.5f, 0.25f, 0.125f, 1}},
        {"shader_set_uniform_f", {Real(tint), Real(9), Real(9), Real(9)}, "u_tint", {0.5f, 0.25f, 0.125f, 1}},
        {"shader_set_uniform_f", {Real(tint)}, "u_tint", {0.5f, 0.25f, 0.125f, 1}},
        // Five values on vec2[4]: three elements, the last padded with 0.
        {"shader_set_uniform_f_array", {Real(pair), Array({1, 2, 3, 4, 5})}, "u_pair[2]", {5, 0}},
        {"shader_set_uniform_f_array", {Real(pair), Array({1, 2, 3, 4, 5})}, "u_pair[1]", {3, 4}},
    };
    for (Case& c : cases) {
        Call(c.builtin, c.args);
        gltest::TakeGLError();  // GL refuses a 3-value call on a vec4
        // Exact comparison works because the values are small whole numbers or powers of two,
        // which a float holds without rounding.
        EXPECT_EQ(UniformValue(shader, c.uniform, static_cast<int>(c.expected.size())), c.expected) << c.builtin;
    }
    EXPECT_FALSE(errors.Reported()) << errors.Text();

    // These calls are stopped with a script error, unlike the mismatched counts above. Fifteen
    // values fall one short of a 4 by 4 matrix.
    struct Refusal {
        const char* builtin;
        std::vector<RValue> args;
        const char* message;
    } refusals[] = {
        {"shader_set_uniform_f_array", {Real(pair), Real(3)}, "Illegal argument type"},
        {"shader_set_uniform_f_array", {Real(pair), Array({})}, "Illegal array count"},
        {"shader_set_uniform_i_array", {Real(pair), Array({})}, "Illegal array count"},
        {"shader_set_uniform_matrix_array", {Real(pair), Array(std::vector<double>(15, 1))}, "Illegal array count"},
        {"shader_get_name", {Real(9)}, "Illegal shader index 9"},
        {"shader_get_uniform", {Real(-3), Str("u_tint")}, "Illegal shader handle"},
    };
    for (Refusal& r : refusals) {
        // Text left by the previous refusal could otherwise satisfy this one's search.
        errors.Reset();
        Call(r.builtin, r.args);
        EXPECT_NE(errors.Text().find(r.message), std::string::npos) << r.builtin << ": " << errors.Text();
    }
    // The pair still holds 3 and 4 from the last accepted array call, so none of the refused calls
    // wrote to it.
    EXPECT_EQ(UniformValue(shader, "u_pair[1]", 2), (std::vector<float>{3, 4}));
}

TEST_F(ShaderResources, BuiltinUniformsAreFedWhenAShaderBecomesCurrent) {
    Use(BuildGame(kShaders));
    LoadChunk();
    // Alpha 0x80, blue 0xFF, green 0x40, red 0. The shader receives them as red, green, blue,
    // alpha divided by 255, hence 0, 64 / 255, 1 and 128 / 255.
    g_ScriptAmbientColour = 0x80FF4000u;
    g_ScriptLights[1].colour[0] = 0.5f, g_ScriptLights[1].colour[3] = 1;
    g_ScriptLights[1].enabled = 1;
    g_ScriptLights[0].colour[0] = 1;  // disabled: sent black
    // Selecting the shader is what sends the values, so the globals have to be set before this
    // call.
    Call("shader_set", {Real(0)});
    // The shader declares no light directions and no lighting switch, and feeding the built-in
    // uniforms must not cause a GL error over those.
    EXPECT_EQ(gltest::TakeGLError(), static_cast<GLenum>(GL_NO_ERROR));
    const CShader* shader = Shader_Get(0);
    const std::vector<float> ambient = UniformValue(shader, "qx_AmbientColour", 4);
    EXPECT_FLOAT_EQ(ambient[0], 0);
    EXPECT_FLOAT_EQ(ambient[1], 64 / 255.0f);
    EXPECT_FLOAT_EQ(ambient[2], 1);
    EXPECT_FLOAT_EQ(ambient[3], 128 / 255.0f);
    EXPECT_EQ(UniformValue(shader, "qx_Lights_Colour[1]", 4), (std::vector<float>{0.5f, 0, 0, 1}));
    EXPECT_EQ(UniformValue(shader, "qx_Lights_Colour[0]", 4), (std::vector<float>{0, 0, 0, 0}));
    const std::vector<float> wvp = UniformValue(shader, "qx_Matrices[4]", 16);
    const Matrix44 expected = Graphics::GetMatrix(4);
    // All sixteen floats match in the same order, so the matrix reaches GL without being
    // transposed.
    EXPECT_EQ(wvp, std::vector<float>(expected.m, expected.m + 16));
    EXPECT_EQ(gltest::TakeGLError(), static_cast<GLenum>(GL_NO_ERROR));
    Call("shader_reset", {Real(0)});
    // The fixture's teardown does not reset the ambient colour or the lights, so the test does it
    // here.
    g_ScriptAmbientColour = 0;
    g_ScriptLights[1] = ScriptLight{};
    g_ScriptLights[0] = ScriptLight{};
}

}  // namespace
