// A surface's depth and stencil buffer on the real driver: a frame that
// clears the surface as a room does, draws, and only then turns the depth or
// stencil test on sees the values that clear left, whatever the buffer held
// before; a frame that never turns either on draws the same pixels.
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

namespace {

constexpr int kSide = 16;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

// Comparison and stencil-operation values of the render states.
constexpr uint32_t kLess = 2, kEqual = 3, kLessEqual = 4, kGreater = 5, kGreaterEqual = 7, kAlways = 8;
constexpr uint32_t kKeep = 1, kReplace = 3;

// The first rectangle, drawn with no test on: the left half.
bool InFirst(int x, int) { return x <= 7; }
// The second rectangle, drawn after the test is turned on: the middle.
bool InSecond(int x, int y) { return x >= 4 && x <= 11 && y >= 4 && y <= 11; }

std::vector<uint32_t> SurfacePixels(int id) {
    std::vector<uint32_t> words(kSide * kSide);
    uint8_t* bytes = Graphics::ReadTargetPixels(GR_Texture_GetHandle(GR_Surface_GetTexture(id)), 0, 0, kSide, kSide);
    if (bytes != nullptr) std::memcpy(words.data(), bytes, words.size() * 4);
    MemoryManager::Free(bytes);
    return words;
}

class GLTargetDepthTest : public gltest::SurfaceTest {
protected:
    static void Set(int id, uint32_t value) { g_RenderStateManager.SetRenderState(id, value); }
    // Fills the whole depth buffer of surface `id` with `depth` (-1..1).
    static void PresetDepth(int id, float depth) {
        std::vector<float> values(kSide * kSide, depth);
        ASSERT_TRUE(Graphics::WriteDepthPixels(values.data(), GR_Texture_GetHandle(GR_Surface_GetDepthTexture(id))));
    }
    // Fills the stencil of surface `id`'s depth buffer with `value`, drawn
    // through another surface that borrows it, as a game can.
    void PresetStencil(int id, uint32_t value) {
        const int other = Make(kSide, kSide);
        ASSERT_GE(other, 0);
        ASSERT_TRUE(GR_Surface_SetTarget(0, other, id));
        Set(rs::STENCILENABLE, 1);
        Set(rs::STENCILFUNC, kAlways);
        Set(rs::STENCILPASS, kReplace);
        Set(rs::STENCILREF, value);
        GR_Draw_Rectangle(false, 0, 0, kSide - 1, kSide - 1);
        Set(rs::STENCILENABLE, 0);
        Set(rs::STENCILPASS, kKeep);
        Set(rs::STENCILREF, 0);
        ASSERT_TRUE(GR_Surface_ResetTarget());
    }
};

// Each case leaves the buffer holding the opposite of what the frame's clear
// writes, so a clear that never reached the buffer shows.
TEST_F(GLTargetDepthTest, TestTurnedOnMidFrameSeesTheFramesClear) {
    enum class Preset { None, Depth, Stencil };
    enum class Clear { Room, RoomThenDepth, RoomThenStencil };
    struct Case {
        const char* name;
        Preset preset;
        float presetValue;
        Clear clear;
        float clearValue;  // the depth or stencil value of the second clear
        int test;          // rs::ZTESTENABLE, rs::STENCILENABLE, or -1: none
        uint32_t func;
        uint32_t ref;
        bool secondDrawn;
    } cases[] = {
        {"no test at all", Preset::None, 0, Clear::Room, 0, -1, 0, 0, true},
        {"depth 1 from the room's clear, less-or-equal", Preset::Depth, -1, Clear::Room, 0, rs::ZTESTENABLE, kLessEqual, 0, true},
        {"depth 1 from the room's clear, greater", Preset::Depth, -1, Clear::Room, 0, rs::ZTESTENABLE, kGreater, 0, false},
        {"depth -1 cleared alone, greater-or-equal", Preset::Depth, 1, Clear::RoomThenDepth, -1, rs::ZTESTENABLE, kGreaterEqual, 0, true},
        {"depth -1 cleared alone, less", Preset::Depth, 1, Clear::RoomThenDepth, -1, rs::ZTESTENABLE, kLess, 0, false},
        {"stencil 0 from the room's clear, equal 0", Preset::Stencil, 7, Clear::Room, 0, rs::STENCILENABLE, kEqual, 0, true},
        {"stencil 0 from the room's clear, equal 7", Preset::Stencil, 7, Clear::Room, 0, rs::STENCILENABLE, kEqual, 7, false},
        {"stencil 3 cleared alone, equal 3", Preset::Stencil, 7, Clear::RoomThenStencil, 3, rs::STENCILENABLE, kEqual, 3, true},
        {"stencil 3 cleared alone, equal 0", Preset::Stencil, 7, Clear::RoomThenStencil, 3, rs::STENCILENABLE, kEqual, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int s = Make(kSide, kSide);
        ASSERT_GE(s, 0);
        if (c.preset == Preset::Depth) PresetDepth(s, c.presetValue);
        if (c.preset == Preset::Stencil) PresetStencil(s, static_cast<uint32_t>(c.presetValue));
        ASSERT_TRUE(GR_Surface_SetTarget(0, s, -1));
        GR_Draw_Clear(kBlack);
        if (c.clear == Clear::RoomThenDepth) GR_Draw_ClearExt(false, 0, true, false, 0, c.clearValue);
        if (c.clear == Clear::RoomThenStencil) GR_Draw_ClearStencil(static_cast<int>(c.clearValue));
        GR_SetDrawColour(kRed);
        GR_Draw_Rectangle(false, 0, 0, 7, kSide - 1);
        if (c.test == rs::ZTESTENABLE) {
            Set(rs::ZTESTENABLE, 1);
            Set(rs::ZFUNC, c.func);
        } else if (c.test == rs::STENCILENABLE) {
            Set(rs::STENCILENABLE, 1);
            Set(rs::STENCILFUNC, c.func);
            Set(rs::STENCILREF, c.ref);
        }
        GR_SetDrawColour(kGreen);
        GR_Draw_Rectangle(false, 4, 4, 11, 11);
        ASSERT_TRUE(GR_Surface_ResetTarget());
        Set(rs::ZTESTENABLE, 0);
        Set(rs::ZFUNC, kLessEqual);
        Set(rs::STENCILENABLE, 0);
        Set(rs::STENCILFUNC, kAlways);
        Set(rs::STENCILREF, 0);
        const std::vector<uint32_t> p = SurfacePixels(s);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const uint32_t expected =
                    c.secondDrawn && InSecond(x, y) ? kGreen : (InFirst(x, y) ? kRed : kBlack);
                ASSERT_EQ(p[static_cast<size_t>(y * kSide + x)], expected) << "at " << x << "," << y;
            }
        }
    }
}

// A clear of part of the target (the viewport, a quarter) lands on top of
// the whole-target clear made before it, in that order.
TEST_F(GLTargetDepthTest, PartialClearAfterAWholeOneKeepsTheirOrder) {
    const int s = Make(kSide, kSide);
    ASSERT_GE(s, 0);
    PresetDepth(s, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s, -1));
    GR_Draw_Clear(kBlack);  // depth 1 everywhere
    GR_SetViewport(0, 0, 8, 8);
    GR_Draw_ClearExt(false, 0, true, false, 0, -1);  // depth -1 on the top-left quarter
    GR_SetViewport(0, 0, kSide, kSide);
    Set(rs::ZTESTENABLE, 1);
    Set(rs::ZFUNC, kLess);
    GR_SetDrawColour(kGreen);
    GR_Draw_Rectangle(false, 0, 0, kSide - 1, kSide - 1);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    Set(rs::ZTESTENABLE, 0);
    Set(rs::ZFUNC, kLessEqual);
    const std::vector<uint32_t> p = SurfacePixels(s);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            ASSERT_EQ(p[static_cast<size_t>(y * kSide + x)], x < 8 && y < 8 ? kBlack : kGreen) << "at " << x << "," << y;
}

// The depth a frame's clear left is what a read-back finds, also when the
// target's depth was never used for drawing.
TEST_F(GLTargetDepthTest, ReadBackFindsTheClearOfAFrameThatNeverTested) {
    const int s = Make(kSide, kSide);
    ASSERT_GE(s, 0);
    PresetDepth(s, 0.5f);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s, -1));
    GR_Draw_Clear(kBlack);
    GR_Draw_Rectangle(false, 0, 0, 3, 3);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    float* read = Graphics::ReadDepthPixels(GR_Texture_GetHandle(GR_Surface_GetDepthTexture(s)));
    ASSERT_NE(read, nullptr);
    for (int i = 0; i < kSide * kSide; ++i) ASSERT_NEAR(read[i], 1.0f, 1e-6) << i;
    MemoryManager::Free(read);
}

}  // namespace
