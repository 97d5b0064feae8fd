// Batches drawn from the stream buffers under odd input: more vertices in a
// frame than the ring holds, one reservation larger than the shared quad
// indices cover, batches of no vertices, a texture destroyed while its quads
// wait in the batch, buffers the context lost, and a buffer the driver
// could not give storage. Every case reads the pixels back: a vertex of an
// earlier draw showing again, or one put where it was not written, shows as
// a wrong colour.
#include <cstdint>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics_API/CommonOpenGL/GLBackendState.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::BackBufferPixel;
using gltest::DrawCounter;
using gltest::GLTest;
using gltest::kHeight;
using gltest::kWidth;

namespace batch_stream {

constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u;
constexpr int kPixels = kWidth * kHeight;

GraphicsTexture* SolidTexture(uint32_t colour) {
    uint32_t pixels[4] = {colour, colour, colour, colour};
    return Graphics::CreateTextureFromPixels(pixels, sizeof pixels, 2, 2, nullptr, 6, 0);
}

void Quad(GraphicsTexture* texture, float x, float y, float size, uint32_t colour = 0xFFFFFFFFu) {
    Graphics::DrawTexturedQuad(texture, colour, x, y, x + size, y + size, 0, 0, 1, 1);
}

// Writes quad k of a run as the quad writers do: one pixel of the window,
// row after row, wrapping round.
void PixelQuad(SplashVertex* v, int k, uint32_t colour) {
    const auto x = static_cast<float>(k % kWidth), y = static_cast<float>(k / kWidth % kHeight);
    v[0] = {0, 0, colour, x, y, 0};
    v[1] = {1, 0, colour, x + 1, y, 0};
    v[2] = {1, 1, colour, x + 1, y + 1, 0};
    v[3] = v[2];
    v[4] = {0, 1, colour, x, y + 1, 0};
    v[5] = v[0];
}

// The colour every pixel of the window has, or 0 when they differ.
uint32_t OneColour() {
    const uint32_t first = BackBufferPixel(0, 0);
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 5)
            if (BackBufferPixel(x, y) != first) return 0;
    return BackBufferPixel(kWidth - 1, kHeight - 1) == first ? first : 0;
}

class BatchStreamTest : public GLTest {
protected:
    void SetUp() override {
        gltest::ShowWholeWindow();
        GR_Draw_Clear(kBlack);
    }
};

TEST_F(BatchStreamTest, MoreQuadsThanTheRingHoldsDrawOnlyWhatWasWritten) {
    // Quad by quad, and as one reservation past what the shared indices
    // cover in one draw: either way the ring fills up and starts again mid
    // frame, and each pass over the window covers the one before, so any
    // vertex drawn from the wrong place or an old upload leaves a pixel of
    // an earlier pass.
    struct Case {
        const char* name;
        int passes;
        bool oneReservation;
    } cases[] = {
        {"quads one at a time", 16, false},
        {"one reservation of many quads", 16, true},
    };
    for (const Case& c : cases) {
        GR_Draw_Clear(kBlack);
        const int quads = c.passes * kPixels;
        const auto colourOf = [&](int k) { return k >= quads - kPixels ? kGreen : (k / kPixels % 2 ? kRed : kBlue); };
        if (c.oneReservation) {
            auto* v = static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLES, nullptr, sizeof(SplashVertex), quads * 6));
            ASSERT_NE(v, nullptr) << c.name;
            for (int k = 0; k < quads; ++k) PixelQuad(v + k * 6, k, colourOf(k));
        } else {
            for (int k = 0; k < quads; ++k) {
                auto* v = static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLES, nullptr, sizeof(SplashVertex), 6));
                ASSERT_NE(v, nullptr) << c.name;
                PixelQuad(v, k, colourOf(k));
            }
        }
        Graphics::Flush();
        EXPECT_EQ(OneColour(), kGreen) << c.name;
    }
}

TEST_F(BatchStreamTest, EachDrawShowsOnlyItsOwnVertices) {
    // A quad list, then a strip, then a list that is not made of quads, each
    // drawn after the window was cleared: nothing of the one before shows.
    Quad(nullptr, 0, 0, 16, kRed);
    Graphics::Flush();
    GR_Draw_Clear(kBlack);
    struct Vertex16 {
        float x, y, z;
        uint32_t colour;
    };
    auto* strip = static_cast<Vertex16*>(Graphics::AllocVerts(PRIM_TRIANGLE_STRIP, nullptr, 16, 4));
    ASSERT_NE(strip, nullptr);
    strip[0] = {32, 0, 0, kGreen}, strip[1] = {48, 0, 0, kGreen}, strip[2] = {32, 16, 0, kGreen}, strip[3] = {48, 16, 0, kGreen};
    Graphics::Flush();
    EXPECT_EQ(BackBufferPixel(4, 4), kBlack);
    EXPECT_EQ(BackBufferPixel(36, 4), kGreen);
    GR_Draw_Clear(kBlack);
    // Two triangles apart from each other: six vertices that are no quad.
    auto* list = static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLES, nullptr, sizeof(SplashVertex), 6));
    ASSERT_NE(list, nullptr);
    const float corners[6][2] = {{20, 20}, {36, 20}, {20, 36}, {40, 20}, {56, 20}, {40, 36}};
    for (int i = 0; i < 6; ++i) list[i] = {0, 0, kBlue, corners[i][0], corners[i][1], 0};
    Graphics::Flush();
    EXPECT_EQ(BackBufferPixel(36, 4), kBlack);
    EXPECT_EQ(BackBufferPixel(22, 22), kBlue);
    EXPECT_EQ(BackBufferPixel(42, 22), kBlue);
}

TEST_F(BatchStreamTest, BatchesOfNoVerticesDrawNothing) {
    GraphicsTexture* red = SolidTexture(kRed);
    struct Case {
        const char* name;
        void (*fill)(GraphicsTexture*);
    } cases[] = {
        {"a reservation of none", [](GraphicsTexture* t) { Graphics::AllocVerts(PRIM_TRIANGLES, t, sizeof(SplashVertex), 0); }},
        {"every vertex given back", [](GraphicsTexture* t) {
             auto* v = static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLES, t, sizeof(SplashVertex), 6));
             PixelQuad(v, 0, kRed);
             Graphics::ReturnVerts(6);
         }},
        {"the second quad given back", [](GraphicsTexture* t) {
             auto* v = static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLES, t, sizeof(SplashVertex), 12));
             PixelQuad(v, 0, kRed);
             PixelQuad(v + 6, 10, kRed);
             Graphics::ReturnVerts(6);
         }},
    };
    for (const Case& c : cases) {
        GR_Draw_Clear(kBlack);
        DrawCounter counter;
        c.fill(red);
        Graphics::Flush();
        EXPECT_EQ(BackBufferPixel(10, 0), kBlack) << c.name;
        EXPECT_EQ(gltest::TakeGLError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
        EXPECT_LE(counter.draws(), 1) << c.name;
    }
    Graphics::DestroyTexture(red);
}

TEST_F(BatchStreamTest, QuadsBatchedBeforeTheirTextureIsDestroyedShowIt) {
    GraphicsTexture* red = SolidTexture(kRed);
    GraphicsTexture* green = SolidTexture(kGreen);
    Quad(red, 0, 0, 8);
    Quad(red, 8, 0, 8);
    Graphics::DestroyTexture(red);
    Quad(green, 16, 0, 8);
    Graphics::Flush();
    EXPECT_EQ(BackBufferPixel(2, 2), kRed);
    EXPECT_EQ(BackBufferPixel(10, 2), kRed);
    EXPECT_EQ(BackBufferPixel(18, 2), kGreen);
    // Destroying another texture leaves the waiting quads as they are.
    GraphicsTexture* blue = SolidTexture(kBlue);
    Quad(green, 0, 16, 8);
    Graphics::DestroyTexture(blue);
    Quad(green, 8, 16, 8);
    DrawCounter counter;
    Graphics::Flush();
    EXPECT_EQ(counter.draws(), 1);
    EXPECT_EQ(BackBufferPixel(2, 18), kGreen);
    EXPECT_EQ(BackBufferPixel(10, 18), kGreen);
    Graphics::DestroyTexture(green);
}

// A driver short of memory: storage larger than the ring is left unmade.
decltype(g_GL.BufferData) s_realBufferData = nullptr;
void BufferDataWithoutLargeStorage(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    if (size > 4 << 20) size = 0, data = nullptr;
    s_realBufferData(target, size, data, usage);
}

TEST_F(BatchStreamTest, QuadsTooManyForTheRingDrawEvenWhenTheirBufferCannotBeMade) {
    // One reservation of quads over the window, more bytes than the ring
    // holds, goes to a buffer of its own; when that buffer gets no storage
    // the quads are drawn from memory, not from the empty buffer.
    const int quads = 16 * kPixels;
    auto* v = static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLES, nullptr, sizeof(SplashVertex), quads * 6));
    ASSERT_NE(v, nullptr);
    ASSERT_GT(static_cast<int64_t>(quads) * 6 * static_cast<int64_t>(sizeof(SplashVertex)), 4 << 20);
    for (int k = 0; k < quads; ++k) PixelQuad(v + k * 6, k, k >= quads - kPixels ? kGreen : kRed);
    s_realBufferData = g_GL.BufferData;
    g_GL.BufferData = BufferDataWithoutLargeStorage;
    Graphics::Flush();
    g_GL.BufferData = s_realBufferData;
    EXPECT_EQ(OneColour(), kGreen);
    // The stream buffers still serve the draws after it.
    Quad(nullptr, 0, 0, 8, kBlue);
    Graphics::Flush();
    EXPECT_EQ(BackBufferPixel(2, 2), kBlue);
}

TEST_F(BatchStreamTest, BuffersTheContextLostAreMadeAgainInTheNextFrame) {
    Quad(nullptr, 0, 0, 8, kRed);
    Graphics::Flush();
    Graphics::StreamBuffers& stream = Graphics::g_GLState.stream;
    ASSERT_NE(stream.vertices, 0u);
    ASSERT_NE(stream.quadIndices, 0u);
    g_GL.DeleteBuffers(1, &stream.vertices);
    g_GL.DeleteBuffers(1, &stream.quadIndices);
    Graphics::BeginScene();
    GR_Draw_Clear(kBlack);
    Quad(nullptr, 16, 0, 8, kGreen);
    Graphics::Flush();
    Graphics::EndScene();
    EXPECT_EQ(BackBufferPixel(2, 2), kBlack);
    EXPECT_EQ(BackBufferPixel(18, 2), kGreen);
}

TEST_F(BatchStreamTest, BatchesAndBufferObjectDrawsInTurnEachReadTheirOwnVertices) {
    // The stream ring stays bound from one batch to the next, filling or
    // drawing a buffer object binds that one, and deleting a bound buffer
    // unbinds it in GL. Were one binding taken for another, a draw would read
    // another draw's vertices or write into the wrong buffer: a wrong colour
    // or a GL error.
    enum Kind { kBatch, kObject, kFilledThenBatch, kObjectDeleted };
    struct Step {
        const char* name;
        Kind kind;
        float x;
        uint32_t colour;
    } steps[] = {
        {"a batch", kBatch, 0, kRed},
        {"a buffer object after a batch", kObject, 8, kGreen},
        {"a batch after a buffer object", kBatch, 16, kBlue},
        {"a batch after a buffer object filled and not drawn", kFilledThenBatch, 24, kRed},
        {"a buffer object deleted while bound", kObjectDeleted, 32, kGreen},
        {"a new buffer object after the deleted one", kObject, 40, kBlue},
        {"a batch after the deletion", kBatch, 48, kGreen},
    };
    VertexBufferGL* buffer = Graphics::NewVertexBufferGL();
    const auto fill = [&](float x, uint32_t colour) {
        SplashVertex v[6];
        PixelQuad(v, 0, colour);
        for (SplashVertex& vertex : v) vertex.x = vertex.x * 8 + x, vertex.y *= 8;
        if (!Graphics::CreateVertexBufferGL(buffer, sizeof(SplashVertex), sizeof v, 0)) return false;
        Graphics::UploadVertexBufferGL(buffer, v, sizeof v);
        return true;
    };
    for (const Step& step : steps) {
        if (step.kind == kObject || step.kind == kObjectDeleted) {
            ASSERT_TRUE(fill(step.x, step.colour)) << step.name;
            Graphics::DrawVertexBuffer(PRIM_TRIANGLES, 6, 0, sizeof(SplashVertex), nullptr, buffer);
            if (step.kind == kObjectDeleted) Graphics::DeleteVertexBufferGL(buffer);
        } else {
            if (step.kind == kFilledThenBatch) {
                ASSERT_TRUE(fill(step.x, kBlack)) << step.name;
            }
            Quad(nullptr, step.x, 0, 8, step.colour);
            Graphics::Flush();
        }
        EXPECT_EQ(gltest::TakeGLError(), static_cast<GLenum>(GL_NO_ERROR)) << step.name;
    }
    for (const Step& step : steps) EXPECT_EQ(BackBufferPixel(static_cast<int>(step.x) + 3, 3), step.colour) << step.name;
    Graphics::FreeVertexBufferGL(buffer);
}

}  // namespace batch_stream
