// An opaque copy of a surface to the window at its own size on whole pixels
// is done without a draw; where that could give other pixels than the quad
// (a fraction of a pixel, a scale, a colour mask, filtering, a shader, a
// rectangle the viewport cuts) the copy refuses and draws nothing. Every
// case reads the window back: surface pixel (i, j) shows at (x + i, y + j),
// and the same as the quad draws it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"
#include "Platform/MemoryManager.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::BackBufferPixel;
using gltest::kHeight;
using gltest::kWidth;

namespace opaque_copy {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr int kSurfaceW = 20, kSurfaceH = 12;

// Every pixel names its own column (red) and row (green) over a blue that
// differs from both, so a turned, shifted or channel-swapped copy shows.
uint32_t PatternAt(int x, int y) { return 0xFF000000u | (0x40u << 16) | (static_cast<uint32_t>(y) << 8) | x; }

std::vector<uint32_t> WindowPixels() {
    int format = 6;
    uint8_t* bytes = Graphics::ReadBackBufferPixels(0, 0, kWidth, kHeight, &format);
    std::vector<uint32_t> words(static_cast<size_t>(kWidth) * kHeight);
    if (bytes != nullptr) std::memcpy(words.data(), bytes, words.size() * 4);
    MemoryManager::Free(bytes);
    return words;
}

// The states an opaque draw of the application surface turns off.
void TurnOffForOpaqueDraw() {
    for (int state : {rs::CULLMODE, rs::ZTESTENABLE, rs::LIGHTINGENABLE, rs::FOGENABLE, rs::BLENDENABLE,
                      rs::ALPHATESTENABLE, rs::STENCILENABLE})
        Graphics::ApplyRenderState(state, 0);
}

class GLOpaqueCopyTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::ShowWholeWindow();
        GR_SetDrawAlpha(1);
        surface = GR_Surface_Create(kSurfaceW, kSurfaceH, -1, SURFACE_FORMAT_RGBA8);
        ASSERT_GE(surface, 0);
        std::vector<uint32_t> pattern(static_cast<size_t>(kSurfaceW) * kSurfaceH);
        for (int y = 0; y < kSurfaceH; ++y)
            for (int x = 0; x < kSurfaceW; ++x) pattern[static_cast<size_t>(y * kSurfaceW + x)] = PatternAt(x, y);
        Graphics::WriteTexturePixels(pattern.data(), GR_Texture_GetHandle(GR_Surface_GetTexture(surface)), 0, 0,
                                     kSurfaceW, kSurfaceH);
    }
    void TearDown() override {
        if (surface >= 0) GR_Surface_Free(surface, true);
        GR_SetTextureInterpolation(false);
        g_RenderStateManager.SetRenderState(rs::COLORWRITEENABLE, 15);
        g_RenderStateManager.ForceFlushAll();
        gltest::GLTest::TearDown();
    }
    int surface = -1;
};

TEST_F(GLOpaqueCopyTest, CopiesOnlyWhereItGivesTheQuadsPixels) {
    struct Case {
        const char* name;
        float x, y, w, h;
        bool interpolate;
        uint32_t colourMask;
        bool copied;
    } cases[] = {
        {"at the origin", 0, 0, kSurfaceW, kSurfaceH, false, 15, true},
        {"on whole pixels inside", 9, 5, kSurfaceW, kSurfaceH, false, 15, true},
        {"against the far corner", kWidth - kSurfaceW, kHeight - kSurfaceH, kSurfaceW, kSurfaceH, false, 15, true},
        {"half a pixel across", 9.5f, 5, kSurfaceW, kSurfaceH, false, 15, false},
        {"stretched", 0, 0, 2 * kSurfaceW, 2 * kSurfaceH, false, 15, false},
        {"mirrored", kSurfaceW, 0, -kSurfaceW, kSurfaceH, false, 15, false},
        {"filtered", 9, 5, kSurfaceW, kSurfaceH, true, 15, false},
        {"red masked off", 9, 5, kSurfaceW, kSurfaceH, false, 14, false},
        {"partly outside the window", kWidth - 8, 5, kSurfaceW, kSurfaceH, false, 15, false},
    };
    for (const Case& c : cases) {
        GR_SetTextureInterpolation(c.interpolate);
        g_RenderStateManager.SetRenderState(rs::COLORWRITEENABLE, c.colourMask);
        GR_Draw_Clear(kBlack);
        TurnOffForOpaqueDraw();
        EXPECT_EQ(GR_Surface_CopyOpaqueToWindow(surface, c.x, c.y, c.w, c.h), c.copied) << c.name;
        const std::vector<uint32_t> copied = WindowPixels();
        g_RenderStateManager.ForceFlushAll();
        if (!c.copied) {
            // Refused: nothing reached the window.
            for (size_t i = 0; i < copied.size(); ++i) ASSERT_EQ(copied[i], kBlack) << c.name << " pixel " << i;
            continue;
        }
        const int left = static_cast<int>(c.x), top = static_cast<int>(c.y);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool on = x >= left && x < left + kSurfaceW && y >= top && y < top + kSurfaceH;
                ASSERT_EQ(copied[static_cast<size_t>(y * kWidth + x)], on ? PatternAt(x - left, y - top) : kBlack)
                    << c.name << " at " << x << "," << y;
            }
        }
        // The quad the copy stands for draws the same window.
        GR_Draw_Clear(kBlack);
        TurnOffForOpaqueDraw();
        GR_Surface_DrawStretchedExt(surface, 0xFFFFFF, c.x, c.y, c.w, c.h, 1);
        Graphics::Flush();
        EXPECT_EQ(WindowPixels(), copied) << c.name;
        g_RenderStateManager.ForceFlushAll();
    }
}

TEST_F(GLOpaqueCopyTest, RefusesWhileASurfaceIsTheTarget) {
    const int target = GR_Surface_Create(kWidth, kHeight, -1, SURFACE_FORMAT_RGBA8);
    ASSERT_GE(target, 0);
    ASSERT_TRUE(GR_Surface_SetTarget(0, target, -1));
    TurnOffForOpaqueDraw();
    EXPECT_FALSE(GR_Surface_CopyOpaqueToWindow(surface, 0, 0, kSurfaceW, kSurfaceH));
    ASSERT_TRUE(GR_Surface_ResetTarget());
    g_RenderStateManager.ForceFlushAll();
    GR_Surface_Free(target, true);
}

}  // namespace opaque_copy
