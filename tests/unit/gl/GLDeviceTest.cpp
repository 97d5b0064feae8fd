// Start-up on the window's context: capability detection and its log lines,
// and clears read back from the back buffer.
#include <cstring>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::BackBufferPixel;
using gltest::GLTest;

namespace {

// The lines in this order, each complete, somewhere in the text.
void ExpectLinesInOrder(const std::string& text, std::initializer_list<std::string> lines) {
    // The search resumes behind the previous match, so two equal lines would need two occurrences
    // in the text.
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = text.find(line, at);
        // A fatal assertion leaves this helper but not the test that called it, so the checks
        // after the call still run.
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << text;
        at = found + line.size();
    }
}

TEST_F(GLTest, StartUpLogsWhatTheDriverOffers) {
    const std::string& log = gltest::StartupLog();
    const char* version = reinterpret_cast<const char*>(g_GL.GetString(GL_VERSION));
    const char* glsl = reinterpret_cast<const char*>(g_GL.GetString(GL_SHADING_LANGUAGE_VERSION));
    char detected[64];
    std::snprintf(detected, sizeof detected, "OpenGL version - detected %d.%d\n", Graphics::g_GLState.caps.major,
                  Graphics::g_GLState.caps.minor);
    // The version strings are asked of the driver again and must match the log in full. The vendor
    // line is matched by its prefix alone, and the detected version is rebuilt from the parsed
    // caps, which ties the log to what ParseVersion stored.
    ExpectLinesInOrder(log, {std::string("OpenGL: version string ") + version + "\n", "OpenGL: vendor string ",
                             std::string("OpenGL GLSL: version string ") + glsl + "\n", detected,
                             "OpenGL: VBOs supported\n", "OpenGL: Non-power-of-two textures supported\n",
                             "OpenGL: seperate 8bit stencil supported\n"});
    // The window layer makes a compatibility context: the programs need GLSL 1.20.
    ASSERT_GE(Graphics::g_GLState.caps.major * 10 + Graphics::g_GLState.caps.minor, 21);
    // Below 3.0 these formats depend on extensions, so their lines cannot be demanded. This second
    // call searches from the start of the log again and says nothing about the order relative to
    // the lines above.
    if (Graphics::g_GLState.caps.major >= 3) {
        ExpectLinesInOrder(log, {"OpenGL: 1 and 2 channel integer surface formats supported\n",
                                 "OpenGL: 4 channel half-float surface formats supported\n",
                                 "OpenGL: 1 and 2 channel half-float surface formats supported\n",
                                 "OpenGL: 4 channel float surface formats supported\n",
                                 "OpenGL: 1 and 2 channel float surface formats supported\n"});
    }
    GLint maxSize = 0;
    g_GL.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    EXPECT_EQ(Graphics::g_GLState.caps.maxTextureSize, maxSize);
}

// Needs no context, as the parser works on plain text. A prefix such as "OpenGL ES " is skipped,
// and whatever follows the minor number is ignored.
TEST(GLVersionParse, ReadsMajorAndMinorOrFallsBackToTheESNames) {
    struct Case {
        const char* text;
        int major, minor;
        bool detected;
    } cases[] = {
        {"4.6.0 NVIDIA 535.54", 4, 6, true},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5, true},
        {"OpenGL ES 3.2 Mesa 22.3.6", 3, 2, true},
        {"2.1", 2, 1, true},
        {"3", 3, 0, false},  // no minor: the major read so far stays
        {"", 1, 0, false},
    };
    for (const Case& c : cases) {
        // These starting values are the fallback: the empty string leaves 1.0 and detected false,
        // while "3" replaces the major and still counts as not detected.
        int32_t major = 1, minor = 0;
        bool detected = false;
        Graphics::ParseVersion(c.text, &major, &minor, &detected);
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
        EXPECT_EQ(detected, c.detected) << c.text;
    }
}

// A match has to end at a space or at the end of the list; an underscore, digit or letter after it
// makes it another name. A rejected match must not end the search, since the real name may come
// later in the list.
TEST(GLExtensions, ANameCountsOnlyWhenNotTheStartOfALongerName) {
    struct Case {
        const char* list;
        bool found;
    } cases[] = {
        {"GL_EXT_texture_filter_anisotropic", true},
        {"GL_A GL_EXT_texture_filter_anisotropic GL_B", true},
        {"GL_EXT_texture_filter_anisotropic_more GL_B", false},
        {"GL_EXT_texture_filter_anisotropic2", false},
        {"GL_EXT_texture_filter_anisotropicX", false},
        {"GL_EXT_texture_filter_anisotropic_more GL_EXT_texture_filter_anisotropic", true},  // second occurrence
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Graphics::HasExtension(c.list, "GL_EXT_texture_filter_anisotropic"), c.found) << c.list;
}

// On 2.1 the two float extensions together add formats 10 and 15 to the constant 6 and 11.
// Half-float pixels add 9 and 14 on top of those, but nothing on their own.
TEST(GLFormatCaps, SurfaceFormatsFollowVersionAndExtensions) {
    struct Case {
        int major, minor;
        const char* extensions;
        bool supported[16];  // by surface format id
    } cases[] = {
        // 6 and 11 always; 3.0 brings every float and two-channel format.
        {3, 0, "", {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1}},
        {2, 1, "GL_ARB_color_buffer_float GL_ARB_texture_float", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1}},
        {2, 1, "GL_ARB_color_buffer_float GL_ARB_texture_float GL_ARB_half_float_pixel",
         {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1}},
        {2, 1, "GL_ARB_half_float_pixel", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
    };
    // IsFormatSupported reads the global caps, so the real ones are set aside and put back at the
    // end. The checks in between are non-fatal, so a failed one cannot skip the restore.
    const GLCaps saved = Graphics::g_GLState.caps;
    for (const Case& c : cases) {
        // Fresh caps for each case, so that no format flag carries over from the case before.
        GLCaps caps;
        caps.major = c.major, caps.minor = c.minor;
        Graphics::DetectFormatCaps(caps, c.extensions);
        Graphics::g_GLState.caps = caps;
        for (int format = 0; format < 16; ++format)
            EXPECT_EQ(Graphics::IsFormatSupported(format), c.supported[format])
                << c.major << "." << c.minor << " " << c.extensions << " format " << format;
        // One past the last format id has to be refused, even with the 3.0 caps that support the
        // most formats.
        EXPECT_FALSE(Graphics::IsFormatSupported(16));
    }
    Graphics::g_GLState.caps = saved;
}

TEST_F(GLTest, ClearFillsTheWholeBackBufferWithTheColour) {
    // The three colour bytes differ, so swapped channels would show as well as an unfilled corner.
    GR_Draw_Clear(0xFF336699u);
    for (auto [x, y] : {std::pair{0, 0}, {gltest::kWidth - 1, gltest::kHeight - 1}, {10, 20}})
        EXPECT_EQ(BackBufferPixel(x, y), 0xFF336699u) << x << "," << y;
}

TEST_F(GLTest, ClearOfAViewportClearsOnlyTheViewport) {
    GR_Draw_Clear(0xFF000000u);
    // GL counts rows from the bottom, so the rectangle has to be turned over. Left as it is on the
    // 48-row target, it would clear rows 32 to 47 from the top and miss (3, 3).
    GR_SetViewport(0, 0, 16, 16);
    Graphics::Clear(0xFF0000FFu, 0, 1, 1.0f);
    GR_SetViewport(0, 0, gltest::kWidth, gltest::kHeight);
    EXPECT_EQ(BackBufferPixel(3, 3), 0xFF0000FFu);    // inside, counted from the top left
    EXPECT_EQ(BackBufferPixel(20, 3), 0xFF000000u);   // right of it
    EXPECT_EQ(BackBufferPixel(3, 20), 0xFF000000u);   // below it
}

TEST_F(GLTest, ClearWithoutFlagsDoesNothingAndDepthOnlyKeepsColourAndStates) {
    GR_Draw_Clear(0xFF112233u);
    const int clears = Graphics::g_GLState.clearCount;
    Graphics::Clear(0xFFFFFFFFu, 0, 0, 1.0f);
    EXPECT_EQ(Graphics::g_GLState.clearCount, clears);
    EXPECT_EQ(BackBufferPixel(5, 5), 0xFF112233u);

    // A GL clear obeys the depth mask. With depth writes off, the clear has to switch them on for
    // itself; the flush first brings the pending state to the device.
    g_RenderStateManager.SetRenderState(rs::ZWRITEENABLE, 0);
    Graphics::Flush();
    // Flag 2 clears depth and flag 1 colour, so the white passed here must not reach the pixels.
    Graphics::Clear(0xFFFFFFFFu, 0, 2, -1.0f);
    EXPECT_EQ(BackBufferPixel(5, 5), 0xFF112233u);
    GLfloat depth = 0;
    g_GL.ReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 0.0f);  // z -1 is written as 0
    // The clear's own states are gone again: depth writes off, colour writes on.
    GLboolean mask[4] = {};
    // Asked of GL itself rather than the state manager, so a mask changed behind the manager's
    // back would be noticed.
    g_GL.GetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    GLboolean depthMask = GL_TRUE;
    g_GL.GetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_FALSE(depthMask);
    EXPECT_TRUE(g_GL.IsEnabled(GL_BLEND));
}

TEST_F(GLTest, AViewportTurnedOnItsSideCountsAsTheWholeTarget) {
    // 48 x 64 on a 64 x 48 target: cleared with the scissor off, so all of it.
    GR_Draw_Clear(0xFF000000u);
    GR_SetViewport(0, 0, gltest::kHeight, gltest::kWidth);
    Graphics::Clear(0xFF00FF00u, 0, 1, 1.0f);
    GR_SetViewport(0, 0, gltest::kWidth, gltest::kHeight);
    // Column 63 lies outside the 48-wide viewport and would still be black had the clear been
    // limited to it.
    EXPECT_EQ(BackBufferPixel(gltest::kWidth - 1, 0), 0xFF00FF00u);
}

TEST_F(GLTest, DrawToClearModeClearsByDrawing) {
    GR_Draw_Clear(0xFF000000u);
    // A global switch, so it is turned off again before the checks. The opposite corners show that
    // the drawn shape reaches the edges of the target.
    Graphics::g_GLState.drawToClear = true;
    Graphics::Clear(0xFF8040C0u, 0, 1, 1.0f);
    Graphics::g_GLState.drawToClear = false;
    EXPECT_EQ(BackBufferPixel(0, 0), 0xFF8040C0u);
    EXPECT_EQ(BackBufferPixel(gltest::kWidth - 1, gltest::kHeight - 1), 0xFF8040C0u);
}

TEST_F(GLTest, FrameBracketsCountFramesAndPresent) {
    // The counter runs on across tests, so the check is on the difference.
    const int frames = Graphics::g_GLState.frameCount;
    EXPECT_TRUE(GR_BeginScene());
    EXPECT_TRUE(Graphics::g_GLState.inScene);
    EXPECT_FALSE(Graphics::g_GLState.presented);
    GR_BeginScene();  // already in a scene: not counted again
    // One end closes the scene although begin was called twice: scenes do not nest. Passing true
    // presents the frame, which sets the flag that the first begin had cleared.
    EXPECT_TRUE(GR_EndScene(true));
    EXPECT_FALSE(Graphics::g_GLState.inScene);
    EXPECT_TRUE(Graphics::g_GLState.presented);
    EXPECT_EQ(Graphics::g_GLState.frameCount, frames + 1);
}

}  // namespace
