// The vertex batch: what merges into one draw and what splits it, triangle
// strips joined with fillers, growth of the buffer, and what the draws show.
#include <cstring>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/RenderStateManager.h"
#include "tests/support/CaptureConsole.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::BackBufferPixel;
using gltest::DrawCounter;
using gltest::GLTest;

namespace {

struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};

GraphicsTexture* SolidTexture(uint32_t colour) {
    uint32_t pixels[4] = {colour, colour, colour, colour};
    return Graphics::CreateTextureFromPixels(pixels, sizeof pixels, 2, 2, nullptr, 6, 0);
}

void Quad(GraphicsTexture* texture, float x, float y, float size, uint32_t colour = 0xFFFFFFFFu) {
    Graphics::DrawTexturedQuad(texture, colour, x, y, x + size, y + size, 0, 0, 1, 1);
}

// Appends a strip of n vertices of the 16-byte layout whose x is its index.
void Strip(int n, float base) {
    auto* v = static_cast<Vertex16*>(Graphics::AllocVerts(PRIM_TRIANGLE_STRIP, nullptr, 16, n));
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < n; ++i) v[i] = {base + i, 0, 0, 0xFFFFFFFFu};
}

class BatchTest : public GLTest {
protected:
    // A batch that has room: what merges below is not split by the
    // buffer's first growths.
    void SetUp() override {
        Graphics::AllocVerts(PRIM_TRIANGLES, nullptr, 16, 2048);
        Graphics::ReturnVerts(2048);
        Graphics::Flush();
        GR_Draw_Clear(0xFF000000u);
    }
};

TEST_F(BatchTest, WhatMergesIntoOneDrawAndWhatSplitsIt) {
    GraphicsTexture* red = SolidTexture(0xFF0000FFu);
    GraphicsTexture* green = SolidTexture(0xFF00FF00u);
    struct Case {
        const char* name;
        void (*between)(GraphicsTexture* other);
        int draws;
    } cases[] = {
        {"same texture and layout", [](GraphicsTexture*) {}, 1},
        // Textured quads of up to four textures share a draw, each vertex
        // naming its texture (GLPagedBatchTest reads what they show).
        {"another texture in between", [](GraphicsTexture* other) { Quad(other, 20, 0, 8); }, 1},
        {"a render state change",
         [](GraphicsTexture*) { g_RenderStateManager.SetRenderState(rs::SRCBLEND, 2); }, 2},
        {"a state changed and changed back", [](GraphicsTexture*) {
             g_RenderStateManager.SetRenderState(rs::SRCBLEND, 2);
             g_RenderStateManager.SetRenderState(rs::SRCBLEND, 5);
         }, 1},
    };
    for (const Case& c : cases) {
        g_RenderStateManager.SetRenderState(rs::SRCBLEND, 5);
        Graphics::Flush();
        DrawCounter counter;
        Quad(red, 0, 0, 8);
        c.between(green);
        Quad(red, 40, 0, 8);
        Graphics::Flush();
        EXPECT_EQ(counter.draws(), c.draws) << c.name;
    }
    Graphics::DestroyTexture(red);
    Graphics::DestroyTexture(green);
}

TEST_F(BatchTest, LineStripsAndFansAreNeverMerged) {
    for (int primitive : {PRIM_LINE_STRIP, PRIM_TRIANGLE_FAN}) {
        DrawCounter counter;
        for (int i = 0; i < 2; ++i) {
            auto* v = static_cast<Vertex16*>(Graphics::AllocVerts(primitive, nullptr, 16, 3));
            for (int k = 0; k < 3; ++k) v[k] = {static_cast<float>(k), static_cast<float>(k * i), 0, 0xFFFFFFFFu};
        }
        Graphics::Flush();
        EXPECT_EQ(counter.draws(), 2) << primitive;
    }
}

TEST_F(BatchTest, TriangleStripsJoinWithFillersThatKeepTheWinding) {
    // 4 then 5: one strip of 4 + 2 + 5 vertices, fillers copying vertices 3 and 6.
    DrawCounter counter;
    Strip(4, 0);
    Strip(5, 100);
    Graphics::Flush();
    EXPECT_EQ(counter.draws(), 1);
    EXPECT_EQ(counter.lastCount(), 11);

    // After 5 vertices three fillers, and the new strip starts at 8.
    DrawCounter second;
    Strip(5, 0);
    Strip(4, 100);
    Graphics::Flush();
    EXPECT_EQ(second.lastCount(), 5 + 3 + 4);
}

TEST_F(BatchTest, ReturnedVerticesAreNotDrawn) {
    DrawCounter counter;
    auto* v = static_cast<Vertex16*>(Graphics::AllocVerts(PRIM_TRIANGLES, nullptr, 16, 6));
    for (int i = 0; i < 4; ++i) v[i] = {0, 0, 0, 0xFFFFFFFFu};
    Graphics::ReturnVerts(2);
    Graphics::Flush();
    EXPECT_EQ(counter.lastCount(), 4);
}

TEST_F(BatchTest, TheBufferGrowsByPowersOfTwoUntilRunsMerge) {
    Graphics::ReleaseBatch();  // the buffer only grows: start from none
    GraphicsTexture* texture = SolidTexture(0xFFFFFFFFu);
    DrawCounter counter;
    Graphics::AllocVerts(PRIM_TRIANGLES, texture, 24, 100);  // (100 + 3) x 24 bytes: 4096, 170 vertices
    EXPECT_EQ(Graphics::BatchCapacityBytes(), 4096);
    Graphics::AllocVerts(PRIM_TRIANGLES, texture, 24, 60);  // 160 <= 170 - 3: merged
    EXPECT_EQ(counter.draws(), 0);
    Graphics::AllocVerts(PRIM_TRIANGLES, texture, 24, 8);  // 168 > 167: flush; the next buffer holds both
    EXPECT_EQ(counter.draws(), 1);
    EXPECT_EQ(Graphics::BatchCapacityBytes(), 8192);  // (160 + 8 + 3) x 24 = 4104 bytes
    Graphics::ReturnVerts(8);
    Graphics::Flush();
    // Quads in a row end up in batches beyond the carry-over limit, not six
    // vertices at a time: once the buffer has grown, 120,000 vertices take
    // fewer draws than the limit divides them into.
    for (int i = 0; i < 20000; ++i) Quad(texture, 0, 0, 1);
    Graphics::Flush();
    DrawCounter quads;
    for (int i = 0; i < 20000; ++i) Quad(texture, 0, 0, 1);
    Graphics::Flush();
    EXPECT_LE(quads.draws(), 20000 * 6 / Graphics::MaxBatchVertices() + 2);
    EXPECT_GE(Graphics::BatchLargest(), Graphics::MaxBatchVertices());
    Graphics::DestroyTexture(texture);
}

TEST_F(BatchTest, ATexturedQuadShowsItsTextureTintedByTheVertexColour) {
    GraphicsTexture* red = SolidTexture(0xFF0000FFu);
    Quad(red, 8, 8, 16);
    Quad(nullptr, 32, 8, 8, 0xFF00FF00u);  // no texture: the white one, so the colour alone
    Graphics::Flush();
    EXPECT_EQ(BackBufferPixel(12, 12), 0xFF0000FFu);
    EXPECT_EQ(BackBufferPixel(35, 11), 0xFF00FF00u);
    EXPECT_EQ(BackBufferPixel(4, 4), 0xFF000000u);
    Graphics::DestroyTexture(red);
}

TEST_F(BatchTest, AnUnknownVertexFormatDrawsNothing) {
    RunnerConsoleCapture log;
    DrawCounter counter;
    void* v = Graphics::AllocVerts(PRIM_TRIANGLES, nullptr, 0x1000000 | 0x7777, 3);
    ASSERT_NE(v, nullptr);
    std::memset(v, 0, 3);
    Graphics::Flush();
    EXPECT_EQ(counter.draws(), 0);
    EXPECT_NE(log.text.find("Invalid vertex format: 0x1007777\n"), std::string::npos);
}

}  // namespace
