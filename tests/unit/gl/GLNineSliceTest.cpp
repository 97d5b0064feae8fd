// Nine-slice drawing as it reaches the vertex batch: the 54 vertices of the
// stretched layout with their order, texture coordinates and colour, the
// mirrored forms, a size narrower than the margins, and the tiled cache with
// its repeated, mirrored and hidden regions.
#include <algorithm>
#include <set>
#include <vector>

#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/TextureLoadManager.h"
#include "Files/Graphics_API/CommonOpenGL/GLBackendState.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::GLTest;

namespace {

// A 32 x 32 sprite on a page of its own, cut 8 pixels in from every side.
class NineSliceDraw : public GLTest {
protected:
    void SetUp() override {
        if (g_TextureLoadManager == nullptr) {
            g_TextureLoadManager = new TextureLoadManager();
            g_TextureLoadManager->Init();
        }
        std::vector<uint32_t> pixels(32 * 32, 0xFFFFFFFFu);
        page = GR_Texture_CreateFromData(32, 32, pixels.data(), 32 * 32 * 4, 6, 0);
        frame = {0, 0, 32, 32, 0, 0, 32, 32, 32, 32, static_cast<int16_t>(page)};
        sprite.width = sprite.height = 32;
        sprite.frameCount = 1;
        sprite.pageEntries = static_cast<TPE**>(MemoryManager::Alloc(sizeof(TPE*), __FILE__, __LINE__, false));
        sprite.pageEntries[0] = &frame;
        slice = new CNineSliceData();
        slice->left = slice->top = slice->right = slice->bottom = 8;
        slice->enabled = true;
        sprite.SetNineSlice(slice);
        GR_SetDepth(0);
        Graphics::Flush();
    }
    void TearDown() override {
        Graphics::Flush();
        sprite.Clear();
        GR_Texture_FreeAll();
        GLTest::TearDown();
    }

    // The vertices one draw put into the batch.
    std::vector<SplashVertex> Drawn(float x, float y, float width, float height, bool ignoreOrigin = true,
                                    float alpha = 1, uint32_t colour = 0xFFFFFF) {
        Graphics::Flush();
        slice->Draw(colour, 0, &sprite, ignoreOrigin, x, y, width, height, 0, alpha);
        const Graphics::VertexBatch& batch = Graphics::g_GLState.batch;
        const auto* v = reinterpret_cast<const SplashVertex*>(batch.buffer);
        std::vector<SplashVertex> out(v, v + (batch.primitive == PRIM_TRIANGLES ? batch.count : 0));
        Graphics::Flush();
        return out;
    }

    static std::vector<float> Sorted(const std::vector<SplashVertex>& v, float SplashVertex::*field) {
        std::set<float> values;
        for (const SplashVertex& p : v) values.insert(p.*field);
        return {values.begin(), values.end()};
    }

    int page = -1;
    TPE frame{};
    CSprite sprite;
    CNineSliceData* slice = nullptr;
};

TEST_F(NineSliceDraw, StretchedLayoutOf54Vertices) {
    const std::vector<SplashVertex> v = Drawn(10, 20, 100, 50, true, 0.5f, 0x123456);
    ASSERT_EQ(v.size(), 54u);
    // Corners 8 x 8, the centre 84 x 34 from a 16 x 16 source.
    EXPECT_EQ(Sorted(v, &SplashVertex::x), (std::vector<float>{10, 18, 102, 110}));
    EXPECT_EQ(Sorted(v, &SplashVertex::y), (std::vector<float>{20, 28, 62, 70}));
    EXPECT_EQ(Sorted(v, &SplashVertex::u), (std::vector<float>{0, 0.25f, 0.75f, 1}));
    struct Expected {
        float x, y, u, v;
    };
    // The first cell: (top-left, top-right, bottom-left), (bottom-left, top-right, bottom-right).
    const Expected first[6] = {{10, 20, 0, 0}, {18, 20, 0.25f, 0}, {10, 28, 0, 0.25f},
                               {10, 28, 0, 0.25f}, {18, 20, 0.25f, 0}, {18, 28, 0.25f, 0.25f}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(v[k].x, first[k].x) << k;
        EXPECT_FLOAT_EQ(v[k].y, first[k].y) << k;
        EXPECT_FLOAT_EQ(v[k].u, first[k].u) << k;
        EXPECT_FLOAT_EQ(v[k].v, first[k].v) << k;
    }
    // The centre is the fifth cell: from (18, 28) to (102, 62).
    EXPECT_FLOAT_EQ(v[24].x, 18);
    EXPECT_FLOAT_EQ(v[24].y, 28);
    EXPECT_FLOAT_EQ(v[29].x, 102);
    EXPECT_FLOAT_EQ(v[29].y, 62);
    EXPECT_FLOAT_EQ(v[29].u, 0.75f);
    for (const SplashVertex& p : v) EXPECT_EQ(p.colour, 0x7F123456u);
}

TEST_F(NineSliceDraw, NegativeSizesMirrorAboutTheScaledOrigin) {
    sprite.xOrigin = sprite.yOrigin = 16;
    struct Case {
        const char* what;
        float width, height;
        std::vector<float> xs, ys;
        float firstX, firstY;  // the first vertex written
    } cases[] = {
        // The origin scales to (50, 25): the grid lies around it.
        {"unmirrored", 100, 50, {-50, -42, 42, 50}, {-25, -17, 17, 25}, -50, -25},
        // Mirrored on one axis the first triangle starts at the bottom-left.
        {"negative width", -100, 50, {-50, -42, 42, 50}, {-25, -17, 17, 25}, 50, -17},
        {"negative height", 100, -50, {-50, -42, 42, 50}, {-25, -17, 17, 25}, -50, 17},
        // Mirrored on both the order is the plain one again.
        {"both negative", -100, -50, {-50, -42, 42, 50}, {-25, -17, 17, 25}, 50, 25},
    };
    for (const Case& c : cases) {
        const std::vector<SplashVertex> v = Drawn(0, 0, c.width, c.height, false);
        ASSERT_EQ(v.size(), 54u) << c.what;
        EXPECT_EQ(Sorted(v, &SplashVertex::x), c.xs) << c.what;
        EXPECT_EQ(Sorted(v, &SplashVertex::y), c.ys) << c.what;
        EXPECT_FLOAT_EQ(v[0].x, c.firstX) << c.what;
        EXPECT_FLOAT_EQ(v[0].y, c.firstY) << c.what;
    }
}

TEST_F(NineSliceDraw, NarrowerThanTheMargins) {
    const std::vector<SplashVertex> v = Drawn(0, 0, 5, 12);
    // Every cell is written, also the empty ones.
    ASSERT_EQ(v.size(), 54u);
    EXPECT_EQ(Sorted(v, &SplashVertex::x), (std::vector<float>{0, 5}));
    // Left cell: the first 5 pixels of the margin.
    EXPECT_EQ(Sorted(v, &SplashVertex::u), (std::vector<float>{0, 5 / 32.0f, 21 / 32.0f}));
    // Height 12: 8 from the top, 4 from the start of the bottom margin.
    EXPECT_EQ(Sorted(v, &SplashVertex::y), (std::vector<float>{0, 8, 12}));
    EXPECT_EQ(Sorted(v, &SplashVertex::v), (std::vector<float>{0, 0.25f, 0.75f, 28 / 32.0f}));
}

// A cached quad: its top-left and bottom-right corners and texture range
// (vertices 0 and 5 of the six).
struct CachedQuad {
    float x0, y0, x1, y1, u0, u1;
};

std::vector<CachedQuad> CachedQuads(const CNineSliceData& s) {
    std::vector<CachedQuad> quads;
    for (int32_t q = 0; q + 6 <= s.vertexCount; q += 6) {
        const float* p = s.positions + 2 * q;
        const float* t = s.texCoords + 2 * q;
        quads.push_back({p[0], p[1], p[10], p[11], t[0], t[10]});
    }
    return quads;
}

TEST_F(NineSliceDraw, TiledCentre) {
    struct Case {
        const char* what;
        int32_t mode;
        size_t quads;
        // The centre's tiles: x range and u range.
        std::vector<CachedQuad> centre;
    } cases[] = {
        // 16 pixels of source fill 40: three tiles, the third cut to 8 with
        // half its texture range.
        {"repeat", NINESLICE_REPEAT, 11, {{8, 8, 24, 24, 0.25f, 0.75f}, {24, 8, 40, 24, 0.25f, 0.75f},
                                          {40, 8, 48, 24, 0.25f, 0.5f}}},
        // The second copy flipped along x only.
        {"mirror", NINESLICE_MIRROR, 11, {{8, 8, 24, 24, 0.25f, 0.75f}, {24, 8, 40, 24, 0.75f, 0.25f},
                                          {40, 8, 48, 24, 0.25f, 0.5f}}},
        {"once", NINESLICE_ONCE, 9, {{8, 8, 24, 24, 0.25f, 0.75f}}},
        {"an unknown mode draws once", 7, 9, {{8, 8, 24, 24, 0.25f, 0.75f}}},
        {"hide", NINESLICE_HIDE, 8, {}},
    };
    for (const Case& c : cases) {
        slice->tileModes[NINESLICE_CENTRE] = c.mode;
        slice->dirty = true;
        const std::vector<SplashVertex> v = Drawn(100, 0, 56, 32);
        ASSERT_EQ(slice->vertexCount, static_cast<int32_t>(6 * c.quads)) << c.what;
        ASSERT_EQ(v.size(), 6 * c.quads) << c.what;
        // The draw moves the cache to (100, 0).
        EXPECT_FLOAT_EQ(v[0].x, slice->positions[0] + 100) << c.what;
        const std::vector<CachedQuad> quads = CachedQuads(*slice);
        // Rows from the top, left to right: the top row's three cells, then
        // the left edge, then the centre's tiles.
        for (size_t k = 0; k < c.centre.size(); ++k) {
            const CachedQuad& got = quads[4 + k];
            const CachedQuad& want = c.centre[k];
            EXPECT_FLOAT_EQ(got.x0, want.x0) << c.what << " tile " << k;
            EXPECT_FLOAT_EQ(got.y0, want.y0) << c.what << " tile " << k;
            EXPECT_FLOAT_EQ(got.x1, want.x1) << c.what << " tile " << k;
            EXPECT_FLOAT_EQ(got.y1, want.y1) << c.what << " tile " << k;
            EXPECT_FLOAT_EQ(got.u0, want.u0) << c.what << " tile " << k;
            EXPECT_FLOAT_EQ(got.u1, want.u1) << c.what << " tile " << k;
        }
    }
}

TEST_F(NineSliceDraw, TheTiledCacheIsKeptUntilItsKeyOrSettingsChange) {
    slice->tileModes[NINESLICE_TOP] = NINESLICE_REPEAT;
    Drawn(0, 0, 56, 32);
    EXPECT_FALSE(slice->dirty);
    const int32_t built = slice->vertexCount;
    // A changed cache is told apart by a poisoned vertex: a draw at the same
    // key leaves it, a draw at another key or after a margin change rebuilds.
    slice->positions[0] = -1000;
    Drawn(5, 5, 56, 32);
    EXPECT_FLOAT_EQ(slice->positions[0], -1000);
    Drawn(0, 0, 72, 32);
    EXPECT_FLOAT_EQ(slice->positions[0], 0);
    EXPECT_NE(slice->vertexCount, built);
    slice->positions[0] = -1000;
    slice->left = 4;
    slice->dirty = true;
    Drawn(0, 0, 72, 32);
    EXPECT_FLOAT_EQ(slice->positions[0], 0);
}

}  // namespace
