// Physics particles drawn with a sprite frame: the vertices the plain and
// extended draws put into the batch (corner order, positions, texture
// coordinates, depth, colours with and without corner ids, the angle below
// which a quad is not turned) and a frame trimmed to no width.
#include <cmath>
#include <vector>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/TextureLoadManager.h"
#include "Files/Graphics_API/CommonOpenGL/GLBackendState.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::GLTest;

namespace {

// A 16 x 8 page; the sprite's one frame is the 6 x 4 region at (4, 2),
// placed at (1, 3) of its frame, with the sprite's origin at (2, 1). So a
// particle's quad spans x - 1 .. x + 5 and y + 2 .. y + 6 unscaled.
class PhysicsParticleDrawTest : public GLTest {
protected:
    void SetUp() override {
        if (g_TextureLoadManager == nullptr) {
            g_TextureLoadManager = new TextureLoadManager();
            g_TextureLoadManager->Init();
        }
        std::vector<uint32_t> pixels(16 * 8, 0xFFFFFFFFu);
        page = GR_Texture_CreateFromData(16, 8, pixels.data(), 16 * 8 * 4, 6, 0);
        frame = {4, 2, 6, 4, 1, 3, 6, 4, 8, 8, static_cast<int16_t>(page)};
        sprite = new CSprite();
        sprite->name = "spr";
        sprite->width = sprite->height = 8;
        sprite->xOrigin = 2;
        sprite->yOrigin = 1;
        sprite->frameCount = 1;
        sprite->pageEntries = static_cast<TPE**>(MemoryManager::Alloc(sizeof(TPE*), __FILE__, __LINE__, false));
        sprite->pageEntries[0] = &frame;
        Sprite_Resize(1);
        Sprite_SetSlot(0, sprite, "spr");
        GR_SetDepth(7);
        world = new CPhysicsWorld(60, 0.1f);
        Graphics::Flush();
    }
    void TearDown() override {
        Graphics::Flush();
        CornerIdFlag = false;
        GR_SetDepth(0);
        delete world;
        Sprite_Free();
        GR_Texture_FreeAll();
        GLTest::TearDown();
    }
    // A particle at (x, y) pixels in the colour bytes given.
    void Make(float x, float y, ParticleColour colour, uint32_t flags = 0) {
        ASSERT_GE(world->particles->Create(flags, b2Vec2(x * 0.1f, y * 0.1f), b2Vec2(0, 0), colour, 0), 0);
    }
    // The vertices the draw added to the batch, read before it is drawn.
    std::vector<SplashVertex> Drawn(void (*draw)(CPhysicsWorld*)) {
        Graphics::Flush();
        GraphicsTexture* texture = GR_Texture_GetHandle(page);
        Graphics::AllocVerts(PRIM_TRIANGLES, texture, sizeof(SplashVertex), 0);
        draw(world);
        const Graphics::VertexBatch& batch = Graphics::g_GLState.batch;
        std::vector<SplashVertex> out;
        if (batch.primitive == PRIM_TRIANGLES && batch.texture == texture) {
            const auto* v = reinterpret_cast<const SplashVertex*>(batch.buffer);
            out.assign(v, v + batch.count);
        }
        Graphics::Flush();
        return out;
    }

    int page = -1;
    TPE frame{};
    CSprite* sprite = nullptr;
    CPhysicsWorld* world = nullptr;
};

// Corner order of the six vertices: top-left, top-right, bottom-right,
// bottom-right, bottom-left, top-left.
constexpr int kCornerOfVertex[6] = {0, 1, 2, 2, 3, 0};

TEST_F(PhysicsParticleDrawTest, PlainQuadsTakeEachParticlesColourAndTheFrameUnscaled) {
    Make(20, 10, {0x11, 0x22, 0x33, 0x44});
    Make(40, 30, {0xAA, 0xBB, 0xCC, 0xFF});
    struct Case {
        const char* name;
        bool cornerIds;
        // With corner ids, the id bits of corners top-left, top-right,
        // bottom-right, bottom-left; without, the colour's own bits stay.
        uint32_t ids[4];
    } cases[] = {
        {"without corner ids", false, {}},
        {"with corner ids", true, {0, 1, 0x10000, 0x10001}},
    };
    // Corners relative to the particle, and texture coordinates per corner.
    const float cornerX[4] = {-1, 5, 5, -1}, cornerY[4] = {2, 2, 6, 6};
    const float u[4] = {4 / 16.0f, 10 / 16.0f, 10 / 16.0f, 4 / 16.0f};
    const float v[4] = {2 / 8.0f, 2 / 8.0f, 6 / 8.0f, 6 / 8.0f};
    for (const Case& c : cases) {
        CornerIdFlag = c.cornerIds;
        const std::vector<SplashVertex> out = Drawn([](CPhysicsWorld* w) { w->DrawParticles(0, 0, 0, 0); });
        ASSERT_EQ(out.size(), 12u) << c.name;
        const float px[2] = {20, 40}, py[2] = {10, 30};
        const uint32_t colour[2] = {0x44332211u, 0xFFCCBBAAu};
        for (int p = 0; p < 2; ++p)
            for (int k = 0; k < 6; ++k) {
                const SplashVertex& vx = out[p * 6 + k];
                const int corner = kCornerOfVertex[k];
                EXPECT_NEAR(vx.x, px[p] + cornerX[corner], 1e-4) << c.name << " particle " << p << " vertex " << k;
                EXPECT_NEAR(vx.y, py[p] + cornerY[corner], 1e-4) << c.name << " particle " << p << " vertex " << k;
                EXPECT_FLOAT_EQ(vx.u, u[corner]) << c.name << " vertex " << k;
                EXPECT_FLOAT_EQ(vx.v, v[corner]) << c.name << " vertex " << k;
                EXPECT_EQ(vx.z, 7.0f) << c.name;
                EXPECT_EQ(vx.colour & ~0x10001u, colour[p] & ~0x10001u) << c.name << " vertex " << k;
                const uint32_t ids = c.cornerIds ? c.ids[corner] : colour[p] & 0x10001u;
                EXPECT_EQ(vx.colour & 0x10001u, ids) << c.name << " particle " << p << " vertex " << k;
            }
    }
}

TEST_F(PhysicsParticleDrawTest, ExtendedQuadsAreScaledTurnedAndColouredAlike) {
    Make(20, 10, {0x11, 0x22, 0x33, 0x44});
    // Corner offsets before turning, with x scale 2 and y scale -1.
    const float dx[4] = {-2, 10, 10, -2}, dy[4] = {-2, -2, -6, -6};
    struct Case {
        const char* name;
        float degrees;
        bool turned;
    } cases[] = {
        {"no angle", 0, false},
        {"0.0005 degrees", 0.0005f, false},
        // 0.05 degrees is 0.00087 radians, below the 0.001 threshold.
        {"0.05 degrees", 0.05f, false},
        {"0.06 degrees", 0.06f, true},
        {"90 degrees", 90, true},
        {"-30 degrees", -30, true},
    };
    for (const Case& c : cases) {
        static float s_degrees;
        s_degrees = c.degrees;
        const std::vector<SplashVertex> out = Drawn([](CPhysicsWorld* w) {
            w->DrawParticlesExt(0, 0, 0, 0, 2, -1, s_degrees, 0x0080FF, 0.5f);
        });
        ASSERT_EQ(out.size(), 6u) << c.name;
        const double a = c.degrees * 3.14159265358979 / 180.0;
        for (int k = 0; k < 6; ++k) {
            const int corner = kCornerOfVertex[k];
            const double ex = c.turned ? dx[corner] * std::cos(a) + dy[corner] * std::sin(a) : dx[corner];
            const double ey = c.turned ? -dx[corner] * std::sin(a) + dy[corner] * std::cos(a) : dy[corner];
            if (c.turned) {
                EXPECT_NEAR(out[k].x, 20 + ex, 1e-4) << c.name << " vertex " << k;
                EXPECT_NEAR(out[k].y, 10 + ey, 1e-4) << c.name << " vertex " << k;
            } else {
                // Not turned at all: the offsets land exactly.
                EXPECT_EQ(out[k].x, 20.0f + static_cast<float>(ex)) << c.name << " vertex " << k;
                EXPECT_EQ(out[k].y, 10.0f + static_cast<float>(ey)) << c.name << " vertex " << k;
            }
            // The script's colour and alpha (127), not the particle's.
            EXPECT_EQ(out[k].colour, 0x7F0080FFu) << c.name << " vertex " << k;
        }
    }
    // With corner ids the four corners carry their index.
    CornerIdFlag = true;
    const std::vector<SplashVertex> out =
        Drawn([](CPhysicsWorld* w) { w->DrawParticlesExt(0, 0, 0, 0, 1, 1, 0, 0x0080FF, 1); });
    ASSERT_EQ(out.size(), 6u);
    const uint32_t ids[4] = {0, 1, 0x10000, 0x10001};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(out[k].colour & 0x10001u, ids[kCornerOfVertex[k]]) << "vertex " << k;
}

TEST_F(PhysicsParticleDrawTest, AFrameTrimmedToNothingIsDrawnOneTexelAndKeepsIt) {
    Make(20, 10, {0xFF, 0xFF, 0xFF, 0xFF});
    frame.cropWidth = 0;
    frame.cropHeight = 0;
    for (int round = 0; round < 2; ++round) {
        const std::vector<SplashVertex> out = Drawn([](CPhysicsWorld* w) { w->DrawParticles(0, 0, 0, 0); });
        ASSERT_EQ(out.size(), 6u) << "round " << round;
        EXPECT_NEAR(out[1].x - out[0].x, 1.0f, 1e-5) << "round " << round;
        EXPECT_NEAR(out[4].y - out[0].y, 1.0f, 1e-5) << "round " << round;
        EXPECT_EQ(frame.cropWidth, 1) << "round " << round;
        EXPECT_EQ(frame.cropHeight, 1) << "round " << round;
    }
}

TEST_F(PhysicsParticleDrawTest, NothingIsDrawnWithoutASpriteFrameOrMatchingParticle) {
    Make(20, 10, {0xFF, 0xFF, 0xFF, 0xFF}, 4);
    struct Case {
        const char* name;
        void (*draw)(CPhysicsWorld*);
        size_t vertices;
    } cases[] = {
        {"a wall under type mask 4", [](CPhysicsWorld* w) { w->DrawParticles(4, 0, 0, 0); }, 6},
        {"a wall under type mask 8", [](CPhysicsWorld* w) { w->DrawParticles(8, 0, 0, 0); }, 0},
        {"another category", [](CPhysicsWorld* w) { w->DrawParticles(4, 3, 0, 0); }, 0},
        {"a sprite index past the table", [](CPhysicsWorld* w) { w->DrawParticles(4, 0, 5, 0); }, 0},
        {"a negative sprite index", [](CPhysicsWorld* w) { w->DrawParticlesExt(4, 0, -1, 0, 1, 1, 0, 0, 1); }, 0},
        {"sub-image -7 wraps", [](CPhysicsWorld* w) { w->DrawParticlesExt(4, 0, 0, -7, 1, 1, 0, 0, 1); }, 6},
    };
    for (const Case& c : cases) EXPECT_EQ(Drawn(c.draw).size(), c.vertices) << c.name;
    sprite->frameCount = 0;
    EXPECT_TRUE(Drawn([](CPhysicsWorld* w) { w->DrawParticles(4, 0, 0, 0); }).empty()) << "no frames";
    sprite->frameCount = 1;
    sprite->pageEntries[0] = nullptr;
    EXPECT_TRUE(Drawn([](CPhysicsWorld* w) { w->DrawParticles(4, 0, 0, 0); }).empty()) << "no page entry";
    sprite->pageEntries[0] = &frame;
}

}  // namespace
