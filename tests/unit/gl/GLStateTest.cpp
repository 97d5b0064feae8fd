// The render state manager and its application to GL: pending values reach
// GL only at a flush and only when they changed; snapshots push and pop;
// sampler values are sent to a texture only when they moved on.
#include <cstring>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"
#include "tests/support/CaptureConsole.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::GLTest;

namespace {

// Render states are kept as 32-bit words, so a float state such as FOGSTART can only be compared
// through its bit pattern: 10.0f is 0x41200000. memcpy copies the bits without converting the
// value, which a cast to an integer would do.
uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

GLint GetInt(GLenum name) {
    GLint value = 0;
    g_GL.GetIntegerv(name, &value);
    return value;
}

// The rows run in order on one manager, so each starts from what the rows before it left. Several
// hand over values with no meaning of their own and check the fallback: ZFUNC 0 and 9 both give
// GL_ALWAYS, BLENDOP 7 gives GL_FUNC_ADD, STENCILPASS 99 gives GL_KEEP and SRCBLEND 14 gives
// GL_ZERO.
TEST_F(GLTest, RenderStatesReachGLAtTheFlushMapped) {
    RenderStateManager& m = g_RenderStateManager;
    struct Case {
        int id;
        uint32_t value;
        GLenum query;
        GLint expected;
    } cases[] = {
        {rs::SRCBLEND, 5, GL_BLEND_SRC_RGB, GL_SRC_ALPHA},
        {rs::DESTBLEND, 6, GL_BLEND_DST_RGB, GL_ONE_MINUS_SRC_ALPHA},
        {rs::SRCBLENDALPHA, 2, GL_BLEND_SRC_ALPHA, GL_ONE},
        {rs::DESTBLENDALPHA, 6, GL_BLEND_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {rs::SRCBLENDALPHA, 3, GL_BLEND_SRC_ALPHA, GL_SRC_ALPHA},  // source colour means source alpha for alpha
        {rs::DESTBLEND, 9, GL_BLEND_DST_RGB, GL_DST_COLOR},
        {rs::DESTBLENDALPHA, 9, GL_BLEND_DST_ALPHA, GL_DST_ALPHA},
        {rs::SRCBLEND, 14, GL_BLEND_SRC_RGB, GL_ZERO},
        {rs::ZFUNC, 0, GL_DEPTH_FUNC, GL_ALWAYS},
        {rs::ZFUNC, 9, GL_DEPTH_FUNC, GL_ALWAYS},
        {rs::ZFUNC, 2, GL_DEPTH_FUNC, GL_LESS},
        {rs::BLENDOP, 1, GL_BLEND_EQUATION_RGB, GL_FUNC_REVERSE_SUBTRACT},
        {rs::BLENDOPALPHA, 4, GL_BLEND_EQUATION_ALPHA, GL_MAX},
        {rs::BLENDOP, 7, GL_BLEND_EQUATION_RGB, GL_FUNC_ADD},
        {rs::STENCILFUNC, 3, GL_STENCIL_FUNC, GL_EQUAL},
        {rs::STENCILREF, 7, GL_STENCIL_REF, 7},
        {rs::STENCILREADMASK, 0x0F, GL_STENCIL_VALUE_MASK, 0x0F},
        {rs::STENCILWRITEMASK, 0x3C, GL_STENCIL_WRITEMASK, 0x3C},
        {rs::STENCILFAIL, 7, GL_STENCIL_FAIL, GL_INCR},  // wrapping sent as saturating
        {rs::STENCILZFAIL, 3, GL_STENCIL_PASS_DEPTH_FAIL, GL_REPLACE},
        {rs::STENCILPASS, 6, GL_STENCIL_PASS_DEPTH_PASS, GL_INVERT},
        {rs::STENCILPASS, 99, GL_STENCIL_PASS_DEPTH_PASS, GL_KEEP},
        {rs::CULLMODE, 1, GL_FRONT_FACE, GL_CCW},  // the back buffer
        {rs::CULLMODE, 2, GL_FRONT_FACE, GL_CW},
    };
    // GL is asked three times: before the set, after it and after the flush. The second answer
    // must equal the first, which shows the value was only pending; the third must be the mapped
    // one.
    for (const Case& c : cases) {
        const GLint before = GetInt(c.query);
        m.SetRenderState(c.id, c.value);
        EXPECT_EQ(GetInt(c.query), before) << "state " << c.id << " reached GL before the flush";
        Graphics::Flush();
        EXPECT_EQ(GetInt(c.query), c.expected) << "state " << c.id << " = " << c.value;
    }
    // CULLMODE appears here as well as in the table because one state drives two GL settings: any
    // culling mode enables GL_CULL_FACE, and the mode also picks the front face. Mode 1 switches
    // the capability on and 0 switches it off.
    struct Toggle {
        int id;
        GLenum capability;
    } toggles[] = {{rs::ZTESTENABLE, GL_DEPTH_TEST}, {rs::BLENDENABLE, GL_BLEND}, {rs::STENCILENABLE, GL_STENCIL_TEST},
                   {rs::CULLMODE, GL_CULL_FACE}};
    for (const Toggle& t : toggles) {
        // On comes before off, so both changes are seen whatever the state was at the start, and
        // every capability ends up disabled.
        for (uint32_t on : {1u, 0u}) {
            m.SetRenderState(t.id, on);
            Graphics::Flush();
            EXPECT_EQ(g_GL.IsEnabled(t.capability) != 0, on != 0) << "state " << t.id;
        }
    }
    // The value is a bit per channel, red lowest: 5 is binary 0101, so red and blue are written
    // while green and alpha are not.
    m.SetRenderState(rs::COLORWRITEENABLE, 5);
    m.SetRenderState(rs::ZWRITEENABLE, 0);
    Graphics::Flush();
    GLboolean mask[4] = {};
    g_GL.GetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && !mask[1] && mask[2] && !mask[3]);
    // Starts as GL_TRUE so that a query which wrote nothing would fail the check below.
    GLboolean depthMask = GL_TRUE;
    g_GL.GetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_FALSE(depthMask);
}

TEST_F(GLTest, ShaderStatesAreKeptForTheProgramsNotSentToGL) {
    RenderStateManager& m = g_RenderStateManager;
    GR_SetFog(true, 0x00FF8000u, 10.0f, 20.0f);
    m.SetRenderState(rs::ALPHATESTENABLE, 1);
    m.SetRenderState(rs::ALPHATESTREF, 128);
    Graphics::Flush();
    EXPECT_TRUE(Graphics::g_GLState.fog);
    EXPECT_TRUE(Graphics::g_GLState.alphaTest);
    EXPECT_EQ(Graphics::g_GLState.alphaRef, 128);
    EXPECT_FLOAT_EQ(Graphics::g_GLState.fogStart, 10.0f);
    EXPECT_FLOAT_EQ(Graphics::g_GLState.fogEnd, 20.0f);
    // The fog colour carries red in its low byte: 0x00FF8000 splits into red 0x00, green 0x80 and
    // blue 0xFF, which become 0, 128 / 255 and 1.
    EXPECT_FLOAT_EQ(Graphics::g_GLState.fogColour[0], 0.0f);
    EXPECT_NEAR(Graphics::g_GLState.fogColour[1], 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(Graphics::g_GLState.fogColour[2], 1.0f);
    EXPECT_EQ(m.GetRenderState(rs::FOGFORMULA), 3u);
    // The zeros passed along with false must not be stored: after this call FOGSTART still has to
    // hold the bits of 10.
    GR_SetFog(false, 0, 0, 0);
    Graphics::Flush();
    EXPECT_FALSE(Graphics::g_GLState.fog);
    EXPECT_EQ(m.GetRenderState(rs::FOGSTART), FloatBits(10.0f));  // switching off changes nothing else
}

// Counts the blend-function calls that reach GL while it lives.
int s_blendCalls = 0;
decltype(g_GL.BlendFuncSeparate) s_realBlend = nullptr;
// Takes the place of the entry in the g_GL function table and passes the call on, so GL's own
// state stays in step with what the manager believes it applied. s_realBlend has to be filled
// before this is installed, or the first call would go through a null pointer.
void CountingBlend(GLenum a, GLenum b, GLenum c, GLenum d) {
    ++s_blendCalls;
    s_realBlend(a, b, c, d);
}

TEST_F(GLTest, AStateChangedAndChangedBackCostsNothingAtTheFlush) {
    RenderStateManager& m = g_RenderStateManager;
    // Empties whatever is pending before the hook goes in, so the count covers only the changes
    // made below.
    Graphics::Flush();
    s_realBlend = g_GL.BlendFuncSeparate;
    g_GL.BlendFuncSeparate = CountingBlend;
    s_blendCalls = 0;
    m.SetRenderState(rs::SRCBLEND, 2);
    EXPECT_NE(m.AnyDirty(), 0u);
    // 5 is the value already applied, so setting it again takes the dirty mark away rather than
    // adding a second change. With nothing dirty the flush has no blend call to make.
    m.SetRenderState(rs::SRCBLEND, 5);
    EXPECT_EQ(m.AnyDirty(), 0u);
    Graphics::Flush();
    EXPECT_EQ(s_blendCalls, 0);
    m.SetRenderState(rs::SRCBLEND, 2);
    Graphics::Flush();
    EXPECT_EQ(s_blendCalls, 1);
    // The function table is global, so the real entry must go back before the test ends. The
    // checks above are EXPECTs, which do not return early, so this line is reached even when one
    // of them fails.
    g_GL.BlendFuncSeparate = s_realBlend;
}

TEST_F(GLTest, SamplerDirtyBitsAreClearedOneByOne) {
    RenderStateManager& m = g_RenderStateManager;
    Graphics::Flush();
    // Two filters of one stage become dirty and then one returns to its applied value. Clearing
    // the mark for the whole stage at that point would lose the magnification filter, which the
    // flush still has to send.
    m.SetSamplerState(3, rs::MINFILTER, 0);
    m.SetSamplerState(3, rs::MAGFILTER, 0);
    m.SetSamplerState(3, rs::MINFILTER, 1);  // back to the applied value
    EXPECT_NE(m.AnyDirty(), 0u);             // the magnification filter still waits
    Graphics::Flush();
    EXPECT_EQ(m.GetAppliedSamplerState(3, rs::MAGFILTER), 0u);
    EXPECT_EQ(m.GetAppliedSamplerState(3, rs::MINFILTER), 1u);
    m.SetSamplerState(8, rs::MINFILTER, 0);  // out of range: ignored
    m.SetSamplerState(0, 10, 0);
    EXPECT_EQ(m.AnyDirty(), 0u);
    // Reads outside the range give 0 instead of touching memory past the arrays.
    EXPECT_EQ(m.GetSamplerState(8, 0), 0u);
    EXPECT_EQ(m.GetRenderState(38), 0u);
}

TEST_F(GLTest, PushAndPopRestoreTheStatesAndTheStackHolds31) {
    RenderStateManager& m = g_RenderStateManager;
    RunnerConsoleCapture log;
    // Snapshot i holds the reference value i, so the value that comes back on a pop tells which
    // snapshot it was.
    for (uint32_t i = 0; i < 31; ++i) {
        m.SetRenderState(rs::STENCILREF, i);
        m.PushState();
    }
    EXPECT_EQ(m.StackDepth(), 31);
    EXPECT_EQ(log.text, "");
    m.SetRenderState(rs::STENCILREF, 100);
    // The 32nd push is refused: it logs a line and leaves the depth at 31, so the 100 set just
    // before is never saved.
    m.PushState();
    EXPECT_EQ(log.text, "GPU state stack has run out of space\n");
    EXPECT_EQ(m.StackDepth(), 31);
    m.PopState(false);
    EXPECT_EQ(m.GetRenderState(rs::STENCILREF), 30u);  // the 31st snapshot; the failed copy is never popped
    // The first pop gave 30; these thirty give 29 down to 0, which makes 31 pops for 31 accepted
    // pushes and leaves the stack empty.
    for (uint32_t i = 30; i > 0; --i) {
        m.PopState(false);
        EXPECT_EQ(m.GetRenderState(rs::STENCILREF), i - 1);
    }
    EXPECT_EQ(m.StackDepth(), 0);
    Graphics::Flush();
    EXPECT_EQ(GetInt(GL_STENCIL_REF), 0);
}

TEST_F(GLTest, PoppingAnEmptyStackAppliesTheBottomEntryAgain) {
    RenderStateManager& m = g_RenderStateManager;
    GR_Draw_Clear(0xFF000000u);
    RunnerConsoleCapture log;
    // This push and pop leave a known snapshot in the bottom entry: ALPHATESTREF 20 and SRCBLEND
    // 5. A pop does not wipe the entry, so the unbalanced pop further down turns 55 back into 20
    // and 2 back into 5.
    m.SetRenderState(rs::ALPHATESTREF, 20);
    m.PushState();
    m.PopState(false);
    EXPECT_EQ(log.text, "");
    m.SetRenderState(rs::ALPHATESTREF, 55);
    m.SetRenderState(rs::SRCBLEND, 2);
    m.PopState(false);
    EXPECT_EQ(log.text, "Attempting to drop below bottom of GPU state stack\n");
    EXPECT_EQ(m.StackDepth(), 0);
    EXPECT_EQ(m.GetRenderState(rs::ALPHATESTREF), 20u);
    EXPECT_EQ(m.GetRenderState(rs::SRCBLEND), 5u);
    EXPECT_EQ(m.GetRenderState(rs::COLORWRITEENABLE), 15u);
    // The bottom entry's states reach the device: what is drawn shows.
    Graphics::Flush();
    EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    // The window was cleared to black at the start, so red at (2, 2), inside the 8 x 8 quad, can
    // only come from this draw. It is opaque, so blending by source alpha leaves the colour exact.
    Graphics::DrawTexturedQuad(nullptr, 0xFF0000FFu, 0, 0, 8, 8, 0, 0, 1, 1);
    EXPECT_EQ(gltest::BackBufferPixel(2, 2), 0xFF0000FFu);
}

TEST_F(GLTest, PeeksAtAnEmptyStackSayWhyTheyGiveZero) {
    RenderStateManager& m = g_RenderStateManager;
    RunnerConsoleCapture log;
    EXPECT_EQ(m.PeekPrevState(rs::SRCBLEND), 0u);
    EXPECT_EQ(m.PeekPrevSamplerState(0, rs::MAGFILTER), 0u);
    EXPECT_EQ(log.text,
              "RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n"
              "RenderStateManager::PeekPrevSamplerState() - state stack is empty so nothing to read\n");
    m.SetRenderState(rs::SRCBLEND, 2);
    m.PushState();
    EXPECT_EQ(m.PeekPrevState(rs::SRCBLEND), 2u);
    m.PopState(false);
}

TEST_F(GLTest, ResetKeepsTheBlendEquations) {
    RenderStateManager& m = g_RenderStateManager;
    m.SetRenderState(rs::BLENDOP, 2);
    m.SetRenderState(rs::SRCBLEND, 1);
    Graphics::Flush();
    m.Reset();
    EXPECT_EQ(m.GetRenderState(rs::BLENDOP), 2u);
    EXPECT_EQ(m.GetRenderState(rs::SRCBLEND), 5u);
    // Since Reset leaves the equation at 2, the test has to put it back itself.
    m.SetRenderState(rs::BLENDOP, 0);
    Graphics::Flush();
}

TEST_F(GLTest, DestroyingATextureForgetsItInPushedSnapshots) {
    RenderStateManager& m = g_RenderStateManager;
    uint32_t pixel = 0xFF0000FFu;
    GraphicsTexture* texture = Graphics::CreateTextureFromPixels(&pixel, 4, 1, 1, nullptr, 6, 0);
    Graphics::SetTexture(1, texture);
    m.PushState();
    // The texture is referenced twice at this point, by the live stage and by the pushed snapshot.
    // Clearing only the live one would let the pop below bring back a pointer to a destroyed
    // texture.
    Graphics::DestroyTexture(texture);
    EXPECT_EQ(m.GetStageTexture(1), nullptr);
    m.PopState(true);
    EXPECT_EQ(m.GetStageTexture(1), nullptr);
    // GL answers the binding query for the active unit, so unit 1 is selected first. A stage with
    // no texture has the white texture bound in GL. The direct call bypasses the recorded
    // activeStage, so the recorded unit is selected again afterwards.
    g_GL.ActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(static_cast<GLuint>(GetInt(GL_TEXTURE_BINDING_2D)), Graphics::g_GLState.whiteTexture->glName);
    g_GL.ActiveTexture(GL_TEXTURE0 + Graphics::g_GLState.activeStage);
}

// Counts the texture parameters sent while it lives.
int s_parameterCalls = 0;
decltype(g_GL.TexParameteri) s_realParameteri = nullptr;
void CountingParameteri(GLenum target, GLenum name, GLint value) {
    ++s_parameterCalls;
    s_realParameteri(target, name, value);
}

TEST_F(GLTest, SamplerValuesAreSentOnlyWhenTheyMovedOn) {
    RenderStateManager& m = g_RenderStateManager;
    uint32_t pixels[4] = {};
    GraphicsTexture* texture = Graphics::CreateTextureFromPixels(pixels, sizeof pixels, 2, 2, nullptr, 6, 0);
    m.SetSamplerState(0, rs::MINFILTER, 1);
    Graphics::Flush();
    // The first binding happens before the counter is installed, so the parameters a new texture
    // needs are not counted.
    Graphics::SetTexture(0, texture);
    s_realParameteri = g_GL.TexParameteri;
    g_GL.TexParameteri = CountingParameteri;
    s_parameterCalls = 0;
    Graphics::SetTexture(0, nullptr);
    Graphics::SetTexture(0, texture);
    EXPECT_EQ(s_parameterCalls, 0);  // bound again, nothing moved on
    m.SetSamplerState(0, rs::ADDRESSU, 0);
    Graphics::Flush();
    EXPECT_EQ(s_parameterCalls, 1);  // only the wrap that changed
    g_GL.TexParameteri = s_realParameteri;
    GLint wrap = 0;
    g_GL.GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);
    // The texture has a single level. A minification filter that reads mipmaps could leave it
    // incomplete in GL, so the mip filter must not show in the value sent.
    m.SetSamplerState(0, rs::MIPFILTER, 2);
    Graphics::Flush();
    GLint minFilter = 0;
    g_GL.GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR);  // no mipmaps: the plain filter whatever the mip filter
    Graphics::DestroyTexture(texture);
}

}  // namespace
