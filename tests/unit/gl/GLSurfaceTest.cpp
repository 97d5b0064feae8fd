// Surfaces and the render-target stack on the real driver: what is drawn
// into a surface reads back the same through the target and through the
// current-target read, the back buffer reads top row first, sets and resets
// pair up to the stack's limit, and bad sizes make nothing.
#include <cstring>
#include <vector>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"
#include "Platform/MemoryManager.h"
#include "tests/unit/gl/GLSurfaceTestBase.h"
#include "tests/unit/gl/GLTestContext.h"
#include "tests/unit/values/ValuesTestSupport.h"

using gltest::kHeight;
using gltest::kWidth;

namespace {

// The colours are words with alpha in the top byte and red in the lowest, so on a little-endian
// machine they lie in memory as the R, G, B, A bytes that a read returns: kRed is FF 00 00 FF.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

// Takes over a block returned by one of the read functions: it copies count pixels of four bytes
// each and frees the block, so the caller must not use the pointer again. The block has to hold at
// least count pixels. A null block gives zeros, which then fail the colour comparison instead of
// crashing the test.
std::vector<uint32_t> TakePixels(uint8_t* bytes, int count) {
    std::vector<uint32_t> words(static_cast<size_t>(count));
    if (bytes != nullptr) std::memcpy(words.data(), bytes, words.size() * 4);
    MemoryManager::Free(bytes);
    return words;
}

// Walks the driver's own list of textures, so a count taken before and after an operation shows
// any texture it left behind.
int CountTextures() {
    int n = 0;
    for (const GLTexture* t = Graphics::g_GLState.textureList; t != nullptr; t = t->next) ++n;
    return n;
}

using GLSurfaceTest = gltest::SurfaceTest;

TEST_F(GLSurfaceTest, FilledRectangleCoversItsCornersInclusiveReadBothWays) {
    const int s = Make(32, 32);
    ASSERT_GE(s, 0);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s, -1));
    GR_Draw_Clear(kBlack);
    GR_SetDrawColour(kRed);
    // Both corners belong to the rectangle: columns 4 to 9 and rows 6 to 10, that is 6 x 5 = 30
    // red pixels.
    GR_Draw_Rectangle(false, 4, 6, 9, 10);
    int format = 0;
    // Despite its name the call reads whatever target is current, here the surface, so it has to
    // come before the reset. The other read names the texture and works after it. Both must give
    // the same rows in the same order.
    const std::vector<uint32_t> current = TakePixels(Graphics::ReadBackBufferPixels(0, 0, 32, 32, &format), 32 * 32);
    EXPECT_EQ(format, SURFACE_FORMAT_RGBA8);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    const CSurface* surface = GR_Surface_Get(s);
    const std::vector<uint32_t> target =
        TakePixels(Graphics::ReadTargetPixels(GR_Texture_GetHandle(surface->colourTexture), 0, 0, 32, 32), 32 * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const uint32_t expected = (x >= 4 && x <= 9 && y >= 6 && y <= 10) ? kRed : kBlack;
            ASSERT_EQ(target[static_cast<size_t>(y * 32 + x)], expected) << "target read at " << x << "," << y;
            ASSERT_EQ(current[static_cast<size_t>(y * 32 + x)], expected) << "current read at " << x << "," << y;
        }
    }
}

TEST_F(GLSurfaceTest, BackBufferReadsTopRowFirst) {
    GR_Draw_Clear(kBlack);
    GR_SetDrawColour(kGreen);
    // Only the top row is green. GL counts window rows from the bottom, so a read that did not
    // turn the rows round would miss the line. In the 4 x 2 block words 0 to 3 are row 0 and words
    // 4 to 7 are row 1.
    GR_Draw_Rectangle(false, 0, 0, kWidth - 1, 0);
    int format = 0;
    const std::vector<uint32_t> block = TakePixels(Graphics::ReadBackBufferPixels(0, 0, 4, 2, &format), 8);
    EXPECT_EQ(format, SURFACE_FORMAT_RGBA8);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(block[static_cast<size_t>(x)] & 0xFFFFFF, kGreen & 0xFFFFFF) << "row 0, x " << x;
        EXPECT_EQ(block[static_cast<size_t>(4 + x)] & 0xFFFFFF, 0u) << "row 1, x " << x;
    }
    EXPECT_EQ(gltest::BackBufferPixel(kWidth - 1, 0) & 0xFFFFFF, kGreen & 0xFFFFFF);
    RValue value = Undefined();
    ASSERT_TRUE(GR_ReadPixel(2, 0, &value));
    // The pixel comes back as a real number with its alpha included: 0xFF00FF00 is 4278255360,
    // which a double holds exactly.
    EXPECT_EQ(value.real, static_cast<double>(kGreen));
}

TEST_F(GLSurfaceTest, ResetReturnsToTheBackBufferWithItsSizeAndOrientation) {
    const int s = Make(16, 8);
    ASSERT_GE(s, 0);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s, -1));
    // The orientation is -1 while a surface is the target and 1 on the back buffer. It has to
    // change with the target, or what is drawn after the reset would appear upside down.
    EXPECT_EQ(Graphics::GetTargetOrientation(), -1);
    EXPECT_EQ(Graphics::GetRenderTargetDepth(), 1);
    EXPECT_EQ(Graphics::g_GLState.targetWidth, 16);
    EXPECT_EQ(GR_Surface_GetTarget(), s);
    EXPECT_EQ(g_GRDisplay.viewportW, 16);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    EXPECT_EQ(Graphics::GetTargetOrientation(), 1);
    EXPECT_EQ(Graphics::GetRenderTargetDepth(), 0);
    EXPECT_EQ(Graphics::g_GLState.targetWidth, kWidth);
    EXPECT_EQ(Graphics::g_GLState.targetHeight, kHeight);
    EXPECT_EQ(GR_Surface_GetTarget(), -1);
    EXPECT_EQ(g_GRDisplay.viewportW, kWidth);
    EXPECT_EQ(g_GRDisplay.viewW, static_cast<float>(kWidth));
    // Drawing lands in the window again, the right way up.
    GR_Draw_Clear(kBlack);
    GR_SetDrawColour(kRed);
    // An off-centre point tells a correct view from a flipped or wrongly scaled one: with the rows
    // reversed it would land near the bottom of the window.
    GR_Draw_Point(3, 1);
    EXPECT_EQ(gltest::BackBufferPixel(3, 1), kRed);
}

TEST_F(GLSurfaceTest, StackTakesSeventeenSetsAndReportsTheNextAndAnUnbalancedReset) {
    const int s = Make(8, 8);
    ASSERT_GE(s, 0);
    for (int i = 0; i < SURFACE_STACK_SIZE; ++i) ASSERT_TRUE(GR_Surface_SetTarget(0, s, -1)) << "set " << i;
    // Only the first set changed the target.
    EXPECT_EQ(Graphics::GetRenderTargetDepth(), 1);
    // The stack is full, so this set is refused with an error and must not take an entry.
    EXPECT_FALSE(GR_Surface_SetTarget(0, s, -1));
    EXPECT_EQ(errors.Take(),
              "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    // Exactly as many resets as accepted sets succeed without an error, and only the last brings
    // the target depth back to 0. One more has nothing to pop and reports it.
    for (int i = 0; i < SURFACE_STACK_SIZE; ++i) ASSERT_TRUE(GR_Surface_ResetTarget()) << "reset " << i;
    EXPECT_FALSE(errors.Reported());
    EXPECT_EQ(Graphics::GetRenderTargetDepth(), 0);
    EXPECT_FALSE(GR_Surface_ResetTarget());
    EXPECT_EQ(errors.Take(), "Unbalanced surface stack. you are trying to pop a surface that has not been set.");
}

TEST_F(GLSurfaceTest, NestedSurfacesRestoreTheOuterOneOnReset) {
    const int outer = Make(16, 16), inner = Make(8, 8);
    ASSERT_GE(inner, 0);
    ASSERT_TRUE(GR_Surface_SetTarget(0, outer, -1));
    GR_Draw_Clear(kBlack);
    ASSERT_TRUE(GR_Surface_SetTarget(0, inner, -1));
    GR_Draw_Clear(kGreen);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    EXPECT_EQ(GR_Surface_GetTarget(), outer);
    EXPECT_EQ(Graphics::g_GLState.targetWidth, 16);
    EXPECT_EQ(Graphics::GetTargetOrientation(), -1);
    GR_SetDrawColour(kRed);
    // The point lies outside the 8 x 8 inner surface, so it shows only if the reset brought back
    // the outer surface's viewport and view along with its target.
    GR_Draw_Point(15, 15);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    // Two pixels from (14, 15) are read: the left one still has the outer surface's clear colour
    // and the right one is the point. The inner surface's green clear must not have reached
    // either.
    const std::vector<uint32_t> outerPixels = TakePixels(
        Graphics::ReadTargetPixels(GR_Texture_GetHandle(GR_Surface_GetTexture(outer)), 14, 15, 2, 1), 2);
    EXPECT_EQ(outerPixels[0], kBlack);
    EXPECT_EQ(outerPixels[1], kRed);
    const std::vector<uint32_t> innerPixels = TakePixels(
        Graphics::ReadTargetPixels(GR_Texture_GetHandle(GR_Surface_GetTexture(inner)), 7, 7, 1, 1), 1);
    EXPECT_EQ(innerPixels[0], kGreen);
}

TEST_F(GLSurfaceTest, BadSizesMakeNoSurfaceAndLeaveNoTexture) {
    const int before = CountTextures();
    const int next = GR_Surface_NextId();
    // The sizes cover zero in each direction, a negative width, one texel more than the driver's
    // maximum and a height of 2 to the power 30, whose byte count would not fit in 32 bits.
    const int sizes[][2] = {{0, 10}, {10, 0}, {-4, 4}, {Graphics::g_GLState.caps.maxTextureSize + 1, 4}, {4, 1 << 30}};
    for (const auto& size : sizes) {
        EXPECT_EQ(GR_Surface_Create(size[0], size[1], -1, SURFACE_FORMAT_RGBA8), -1) << size[0] << "x" << size[1];
        // Checked after each size, so a texture left behind is blamed on the size that made it.
        EXPECT_EQ(CountTextures(), before) << size[0] << "x" << size[1];
    }
    // Each refused creation used up its id, never to be handed out again.
    const int a = Make(4, 4);
    EXPECT_GT(a, next);
    EXPECT_FALSE(GR_Surface_Exists(next));
}

TEST_F(GLSurfaceTest, IdsAreNeverReused) {
    const int a = Make(4, 4), b = Make(4, 4), c = Make(4, 4);
    ASSERT_GE(c, 0);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, b + 1);
    GR_Surface_Free(b, false);
    EXPECT_FALSE(GR_Surface_Exists(b));
    // Freeing the middle surface leaves a gap that must stay: with ids n, n + 1 and n + 2, and n +
    // 1 freed, the next surface gets n + 3. An old id kept by a game therefore cannot come to mean
    // another surface.
    EXPECT_EQ(Make(4, 4), c + 1);
}

TEST_F(GLSurfaceTest, DepthFollowsTheSwitchAtCreation) {
    const int withDepth = Make(8, 8);
    // The switch counts only at the moment a surface is made. The first surface keeps its depth
    // although the switch is off by the time it is asked.
    SurfaceDepthEnabled = false;
    const int without = Make(8, 8);
    ASSERT_GE(without, 0);
    EXPECT_TRUE(GR_Surface_HasDepth(withDepth));
    EXPECT_FALSE(GR_Surface_HasDepth(without));
    // Both render: a depth attachment must not make the framebuffer unusable.
    for (int id : {withDepth, without}) {
        ASSERT_TRUE(GR_Surface_SetTarget(0, id, -1)) << id;
        GR_Draw_Clear(kGreen);
        ASSERT_TRUE(GR_Surface_ResetTarget());
        const std::vector<uint32_t> p =
            TakePixels(Graphics::ReadTargetPixels(GR_Texture_GetHandle(GR_Surface_GetTexture(id)), 0, 0, 1, 1), 1);
        EXPECT_EQ(p[0], kGreen) << id;
    }
}

TEST_F(GLSurfaceTest, ResizeKeepsIdAndFormatAndRefusesASurfaceInUse) {
    // Where the driver supports it, a format other than the usual one is taken, so a resize that
    // fell back to RGBA8 would be noticed.
    const int format = Graphics::IsFormatSupported(10) ? 10 : SURFACE_FORMAT_RGBA8;
    const int s = Make(8, 8, format);
    ASSERT_GE(s, 0);
    ASSERT_TRUE(GR_Surface_Resize(s, 20, 12));
    EXPECT_EQ(GR_Surface_GetWidth(s), 20);
    EXPECT_EQ(GR_Surface_GetHeight(s), 12);
    EXPECT_EQ(GR_Surface_GetFormat(s), format);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s, -1));
    // A surface on the stack is the target being drawn to, so replacing its texture now would pull
    // it from under the framebuffer. The call is refused and the size stays 20 x 12.
    EXPECT_FALSE(GR_Surface_Resize(s, 4, 4));
    EXPECT_EQ(errors.Take(),
              "Surface in use via surface_set_target(). It can not be resized until it has been removed from the "
              "surface stack.");
    EXPECT_EQ(GR_Surface_GetWidth(s), 20);
}

TEST_F(GLSurfaceTest, CopyRegionPutsTheSourceRectangleAtThePosition) {
    const int source = Make(8, 8), dest = Make(8, 8);
    ASSERT_GE(dest, 0);
    ASSERT_TRUE(GR_Surface_SetTarget(0, source, -1));
    GR_Draw_Clear(kBlack);
    GR_SetDrawColour(kRed);
    GR_Draw_Rectangle(false, 1, 1, 2, 2);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    ASSERT_TRUE(GR_Surface_SetTarget(0, dest, -1));
    GR_Draw_Clear(kGreen);
    // Copies 3 x 2 pixels from (1, 1) while the destination is itself the current target. The
    // block is one column wider than the red square, so its last column brings black along.
    Graphics::CopySurfaceRegion(GR_Texture_GetHandle(GR_Surface_GetTexture(dest)), 4, 5,
                                GR_Texture_GetHandle(GR_Surface_GetTexture(source)), 1, 1, 3, 2);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    const std::vector<uint32_t> p =
        TakePixels(Graphics::ReadTargetPixels(GR_Texture_GetHandle(GR_Surface_GetTexture(dest)), 0, 0, 8, 8), 64);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            uint32_t expected = kGreen;
            // The copy covers columns 4 to 6 and rows 5 to 6. Destination column x comes from
            // source column x - 3: 4 and 5 take the red columns 1 and 2, and 6 takes the black
            // column 3. Everything else keeps the green clear.
            if (x >= 4 && x <= 6 && y >= 5 && y <= 6) expected = (x <= 5) ? kRed : kBlack;
            ASSERT_EQ(p[static_cast<size_t>(y * 8 + x)], expected) << x << "," << y;
        }
    }
}

TEST_F(GLSurfaceTest, ApplicationSurfaceResizeWaitsForTheFrameStart) {
    // The state is global, so it is put back to its defaults here and again at the end. The size
    // set next makes the first frame create a 40 x 30 surface instead of one of the window's size.
    g_ApplicationSurface = ApplicationSurfaceState{};
    g_ApplicationSurface.width = 40;
    g_ApplicationSurface.height = 30;
    GR_ApplicationSurface_BeginFrame(kWidth, kHeight);
    const int app = Graphics_ApplicationSurface;
    ASSERT_GE(app, 0);
    made.push_back(app);
    EXPECT_EQ(GR_Surface_GetWidth(app), 40);
    // The request is only noted. The width stays 40 until the next frame begins, so the surface
    // does not change size in the middle of a frame that draws to it.
    GR_ApplicationSurface_RequestResize(20, 10);
    EXPECT_EQ(GR_Surface_GetWidth(app), 40);
    GR_ApplicationSurface_BeginFrame(kWidth, kHeight);
    // The resize keeps the id, so whoever holds it goes on using the same surface.
    EXPECT_EQ(Graphics_ApplicationSurface, app);
    EXPECT_EQ(GR_Surface_GetWidth(app), 20);
    EXPECT_EQ(GR_Surface_GetHeight(app), 10);
    // Not freed without force; disabling frees it at the next frame start.
    GR_Surface_Free(app, false);
    EXPECT_TRUE(GR_Surface_Exists(app));
    GR_ApplicationSurface_Enable(false);
    GR_ApplicationSurface_BeginFrame(kWidth, kHeight);
    EXPECT_FALSE(GR_Surface_Exists(app));
    EXPECT_EQ(Graphics_ApplicationSurface, SURFACE_NO_APPLICATION);
    EXPECT_EQ(g_ApplicationSurface.width, kWidth);
    g_ApplicationSurface = ApplicationSurfaceState{};
}

}  // namespace

namespace {

// The pixel at (x, y) of a surface.
uint32_t SurfacePixel(int id, int x, int y) {
    // A read that fails gives 0 here, which is none of the colours the tests draw.
    return TakePixels(Graphics::ReadTargetPixels(GR_Texture_GetHandle(GR_Surface_GetTexture(id)), x, y, 1, 1), 1)[0];
}

// The orientation differs between a surface and the back buffer, and turning the picture over
// reverses the winding of each triangle. The front face has to be swapped with it, or a surface
// would keep exactly the triangles that the window drops.
TEST_F(GLSurfaceTest, CullingKeepsTheSameTrianglesInASurfaceAsOnTheBackBuffer) {
    const int s = Make(16, 16);
    ASSERT_GE(s, 0);
    for (uint32_t cull : {1u, 2u}) {
        g_RenderStateManager.SetRenderState(rs::CULLMODE, cull);
        GR_Draw_Clear(kBlack);
        GR_SetDrawColour(kRed);
        GR_Draw_Triangle(false, 1, 1, 12, 1, 1, 12);
        // The window's answer is the reference, whether the triangle was kept or culled. (3, 3) is
        // well inside it, as 3 + 3 is less than the 13 of the long edge, and both targets are
        // cleared to black first so an earlier triangle cannot count.
        const bool onBackBuffer = gltest::BackBufferPixel(3, 3) == kRed;
        ASSERT_TRUE(GR_Surface_SetTarget(0, s, -1));
        GR_Draw_Clear(kBlack);
        GR_Draw_Triangle(false, 1, 1, 12, 1, 1, 12);
        ASSERT_TRUE(GR_Surface_ResetTarget());
        EXPECT_EQ(SurfacePixel(s, 3, 3) == kRed, onBackBuffer) << "cull mode " << cull;
    }
    // Mode 0 turns culling off again, since the manager is shared.
    g_RenderStateManager.SetRenderState(rs::CULLMODE, 0);
}

}  // namespace

namespace {

TEST_F(GLSurfaceTest, WrittenBlockIsClippedToTheTextureAndReadsBack) {
    const int s = Make(16, 16);
    ASSERT_GE(s, 0);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s, -1));
    GR_Draw_Clear(kBlack);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    // A 10 x 10 block whose every pixel names its own column and row.
    std::vector<uint32_t> block(100);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) block[static_cast<size_t>(y * 10 + x)] = 0xFF000000u | (y << 8) | x;
    GLTexture* texture = GR_Texture_GetHandle(GR_Surface_GetTexture(s));
    // Only the part of the block that falls on the texture is written: its columns and rows 5 to 9
    // go to 0 to 4. The source still advances by 10 pixels a row, so a clip that shortened the row
    // step would shift the picture.
    Graphics::WriteTexturePixels(block.data(), texture, -5, -5, 10, 10);
    const std::vector<uint32_t> p = TakePixels(Graphics::ReadTexturePixels(texture, 0, 0, 6, 6), 36);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Texel (0, 0) must hold block pixel (5, 5), 0xFF000505, and texel (4, 4) block pixel
            // (9, 9), 0xFF000909. The read is 6 x 6, one more than was written, so its last column
            // and row show that the black beyond the block is untouched.
            const uint32_t expected = (x < 5 && y < 5) ? 0xFF000000u | ((y + 5) << 8) | (x + 5) : kBlack;
            ASSERT_EQ(p[static_cast<size_t>(y * 6 + x)], expected) << x << "," << y;
        }
    }
}

// Depth goes in and comes out as -1..1, the range clears take too (GL keeps
// 0..1), so a value written, cleared or read means the same everywhere.
TEST_F(GLSurfaceTest, DepthPixelsRoundTripInClipRange) {
    const int s = Make(4, 2);
    ASSERT_GE(s, 0);
    GLTexture* depth = GR_Texture_GetHandle(GR_Surface_GetDepthTexture(s));
    ASSERT_NE(depth, nullptr);
    // One value for each of the 4 x 2 pixels, with both ends of the range. GL stores (v + 1) / 2,
    // so -0.5 is kept as 0.25 and has to come back as -0.5.
    const float written[8] = {-1, -0.5f, 0, 0.25f, 0.5f, 0.75f, 1, -0.125f};
    ASSERT_TRUE(Graphics::WriteDepthPixels(written, depth));
    float* read = Graphics::ReadDepthPixels(depth);
    ASSERT_NE(read, nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(read[i], written[i], 1e-6) << i;
    // The caller owns the block that the read returns and has to free it through the memory
    // manager.
    MemoryManager::Free(read);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s, -1));
    // Clears depth alone. The 0.25 is in the same -1 to 1 range and is stored as 0.625; reading
    // 0.625 or -0.5 back would mean that one side left out the conversion or did it twice.
    GR_Draw_ClearExt(false, 0, true, false, 0, 0.25f);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    read = Graphics::ReadDepthPixels(depth);
    ASSERT_NE(read, nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(read[i], 0.25f, 1e-6) << i;
    MemoryManager::Free(read);
    // Reading left the target where it was.
    EXPECT_EQ(Graphics::GetCurrentTarget(), 0u);
    EXPECT_EQ(gltest::TakeGLError(), static_cast<GLenum>(GL_NO_ERROR));
    // A texture without GL objects has nothing to read or fill.
    GLTexture none;
    EXPECT_EQ(Graphics::ReadDepthPixels(&none), nullptr);
    EXPECT_FALSE(Graphics::WriteDepthPixels(written, &none));
}

// What the shutdown leaves for the next game: no surface record (its texture
// ids would name the next game's textures), no texture, an empty stack.
TEST_F(GLSurfaceTest, FinishFreesEverySurfaceAndEmptiesTheStack) {
    // Counted before the application surface is made, so its textures have to be gone at the end
    // as well.
    const int before = CountTextures();
    g_ApplicationSurface = ApplicationSurfaceState{};
    GR_ApplicationSurface_BeginFrame(kWidth, kHeight);
    const int app = Graphics_ApplicationSurface;
    const int a = Make(8, 8), b = Make(4, 4);
    ASSERT_GE(app, 0);
    ASSERT_GE(b, 0);
    // The stack is left with three entries, the last two naming the same surface, and no reset
    // follows. The shutdown has to unwind them itself and free surfaces that are still set,
    // without reporting an error.
    ASSERT_TRUE(GR_Surface_SetTarget(0, a, -1));
    ASSERT_TRUE(GR_Surface_SetTarget(0, b, -1));
    ASSERT_TRUE(GR_Surface_SetTarget(0, b, -1));
    GR_D3D_Finish();
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
    EXPECT_EQ(Graphics::GetRenderTargetDepth(), 0);
    EXPECT_EQ(Graphics::GetTargetOrientation(), 1);
    for (int id : {app, a, b}) EXPECT_FALSE(GR_Surface_Exists(id)) << id;
    EXPECT_EQ(Graphics_ApplicationSurface, SURFACE_NO_APPLICATION);
    EXPECT_EQ(CountTextures(), before);
    EXPECT_FALSE(errors.Reported());
    // Ids go on from where they were, never naming a freed surface again.
    EXPECT_GT(Make(4, 4), b);
    g_ApplicationSurface = ApplicationSurfaceState{};
}

TEST_F(GLSurfaceTest, SecondColourSlotIsAttachedUntilTheReset) {
    if (Graphics::GetUsableColourSlots() < 2) GTEST_SKIP() << "one draw buffer only";
    const int first = Make(8, 8), second = Make(8, 8);
    ASSERT_GE(second, 0);
    ASSERT_TRUE(GR_Surface_SetTarget(0, first, -1));
    // Slot 1 is added to the target set just above instead of starting a new one, so the single
    // reset below undoes both sets.
    ASSERT_TRUE(GR_Surface_SetTarget(1, second, -1));
    GLint buffer = 0;
    g_GL.GetIntegerv(GL_DRAW_BUFFER1, &buffer);
    EXPECT_EQ(buffer, GL_COLOR_ATTACHMENT1);
    EXPECT_TRUE(GR_Surface_IsInStack(second));
    EXPECT_TRUE(Graphics::IsBoundAsTarget(GR_Texture_GetHandle(GR_Surface_GetTexture(second))));
    // A clear reaches both colour targets.
    GR_Draw_Clear(kGreen);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    EXPECT_EQ(GR_Surface_GetTargetExt(1), -1);
    EXPECT_FALSE(Graphics::IsBoundAsTarget(GR_Texture_GetHandle(GR_Surface_GetTexture(second))));
    // Read after the reset: the green shows that the clear went to the second surface too, not
    // only to the first.
    EXPECT_EQ(SurfacePixel(second, 4, 4), kGreen);
    GLint attached = -1;
    // Sets the first surface again, alone. If its framebuffer still had the second texture
    // attached, draws meant for one surface would also reach the other. attached starts at -1, so
    // a query that wrote nothing cannot pass for GL_NONE.
    ASSERT_TRUE(GR_Surface_SetTarget(0, first, -1));
    g_GL.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &attached);
    EXPECT_EQ(attached, GL_NONE);
    ASSERT_TRUE(GR_Surface_ResetTarget());
}

}  // namespace
