// Indexed triangle lists drawn as they are: the vertices and the 16-bit
// indices of a list go up once and each draw names its range, first vertex,
// texture and scissor. The pixels are read back: against where the
// triangles were put, and against the same triangles written out vertex by
// vertex through the batch, which must give the same pixels to the bit.
#include <cstdint>
#include <vector>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics_API/CommonOpenGL/GLBackendState.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::BackBufferPixel;
using gltest::GLTest;
using gltest::kHeight;
using gltest::kWidth;

namespace indexed_draw {

constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u,
                   kBlue = 0xFFFF0000u;

GraphicsTexture* SolidTexture(uint32_t colour) {
    uint32_t pixels[4] = {colour, colour, colour, colour};
    return Graphics::CreateTextureFromPixels(pixels, sizeof pixels, 2, 2, nullptr, 6, 0);
}

// A rectangle as the GUI writes one: four vertices, indices 0 1 2 0 2 3
// counted from the rectangle's first vertex.
void AddRect(std::vector<IndexedVertex>* v, std::vector<uint16_t>* i, float x1, float y1, float x2, float y2,
             uint32_t colour) {
    const auto first = static_cast<uint16_t>(v->size());
    v->push_back({x1, y1, 0, 0, colour});
    v->push_back({x2, y1, 1, 0, colour});
    v->push_back({x2, y2, 1, 1, colour});
    v->push_back({x1, y2, 0, 1, colour});
    for (int k : {0, 1, 2, 0, 2, 3}) i->push_back(static_cast<uint16_t>(first + k));
}

std::vector<uint32_t> AllPixels() {
    std::vector<uint32_t> out;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) out.push_back(BackBufferPixel(x, y));
    return out;
}

class IndexedDrawTest : public GLTest {
protected:
    void SetUp() override {
        gltest::ShowWholeWindow();
        GR_Draw_Clear(kBlack);
    }
    void TearDown() override {
        Graphics::SetScissor(0, 0, kWidth, kHeight);
        GLTest::TearDown();
    }
};

TEST_F(IndexedDrawTest, EachDrawTakesItsRangeFirstVertexTextureAndScissor) {
    GraphicsTexture* white = SolidTexture(kWhite);
    GraphicsTexture* green = SolidTexture(kGreen);
    std::vector<IndexedVertex> v;
    std::vector<uint16_t> i;
    AddRect(&v, &i, 0, 0, 16, 16, kRed);      // indices 0..5, vertices 0..3
    AddRect(&v, &i, 32, 0, 48, 16, kWhite);   // indices 6..11, vertices 4..7
    // Vertices 8..11 are reached only through a first vertex of 8, by the
    // indices of the first rectangle: a rectangle from 0,24 to 64,48 in blue,
    // drawn under a scissor keeping its right half.
    AddRect(&v, &i, 0, 24, 64, 48, kBlue);
    i.resize(12);
    const IndexedDraw draws[] = {
        {white, {0, 0, kWidth, kHeight}, 0, 6, 0},
        {green, {0, 0, kWidth, kHeight}, 6, 6, 0},
        {white, {32, 0, 32, kHeight}, 0, 6, 8},
    };
    Graphics::DrawIndexedTriangles(v.data(), static_cast<int32_t>(v.size()), i.data(), static_cast<int32_t>(i.size()),
                                   draws, 3);
    EXPECT_EQ(BackBufferPixel(8, 8), kRed);
    EXPECT_EQ(BackBufferPixel(40, 8), kGreen);  // white vertices times the green texture
    EXPECT_EQ(BackBufferPixel(20, 8), kBlack);
    EXPECT_EQ(BackBufferPixel(8, 36), kBlack) << "the scissor kept the left half out";
    EXPECT_EQ(BackBufferPixel(40, 36), kBlue);
    EXPECT_EQ(BackBufferPixel(63, 47), kBlue);
    Graphics::DestroyTexture(white);
    Graphics::DestroyTexture(green);
}

TEST_F(IndexedDrawTest, SamePixelsAsTheTrianglesWrittenOutThroughTheBatch) {
    // Translucent fans with edges at fractions of a pixel, overlapping, as
    // the GUI's anti-aliased fringes are: blending and the edge rules show
    // any difference of vertex, order or state. Some draw from a first
    // vertex past the start, and one is under a smaller scissor.
    GraphicsTexture* white = SolidTexture(kWhite);
    std::vector<IndexedVertex> v;
    std::vector<uint16_t> i;
    std::vector<IndexedDraw> draws;
    for (int fan = 0; fan < 6; ++fan) {
        const uint32_t firstVertex = static_cast<uint32_t>(v.size());
        const auto firstIndex = static_cast<uint32_t>(i.size());
        const float cx = 6.3f + 9.7f * static_cast<float>(fan), cy = 10.6f + 4.9f * static_cast<float>(fan);
        const uint32_t colour = (0x40u + 0x20u * static_cast<uint32_t>(fan)) << 24 | 0x00336699u * (fan + 1);
        v.push_back({cx, cy, 0.5f, 0.5f, colour});
        for (int k = 0; k < 9; ++k) {
            const float a = 0.785398f * static_cast<float>(k);
            v.push_back({cx + 13.37f * __builtin_cosf(a), cy + 11.13f * __builtin_sinf(a), 0, 0, colour | 0xFFu});
        }
        for (uint16_t k = 1; k < 9; ++k) {
            i.push_back(0);
            i.push_back(k);
            i.push_back(static_cast<uint16_t>(k + 1));
        }
        const int scissor[4] = {fan == 3 ? 20 : 0, fan == 3 ? 10 : 0, fan == 3 ? 20 : kWidth, fan == 3 ? 20 : kHeight};
        draws.push_back({white, {scissor[0], scissor[1], scissor[2], scissor[3]}, firstIndex, 24, firstVertex});
    }
    Graphics::DrawIndexedTriangles(v.data(), static_cast<int32_t>(v.size()), i.data(), static_cast<int32_t>(i.size()),
                                   draws.data(), static_cast<int32_t>(draws.size()));
    Graphics::Flush();
    const std::vector<uint32_t> indexed = AllPixels();

    GR_Draw_Clear(kBlack);
    for (const IndexedDraw& d : draws) {
        Graphics::Flush();
        Graphics::SetScissor(d.scissor[0], d.scissor[1], d.scissor[2], d.scissor[3]);
        auto* out = static_cast<SplashVertex*>(
            Graphics::AllocVerts(PRIM_TRIANGLES, d.texture, sizeof(SplashVertex), static_cast<int>(d.indexCount)));
        ASSERT_NE(out, nullptr);
        for (uint32_t k = 0; k < d.indexCount; ++k) {
            const IndexedVertex& s = v[d.firstVertex + i[d.firstIndex + k]];
            out[k] = {s.u, s.v, s.colour, s.x, s.y, 0};
        }
    }
    Graphics::Flush();
    const std::vector<uint32_t> expanded = AllPixels();
    int lit = 0, differ = 0;
    for (size_t k = 0; k < indexed.size(); ++k) {
        lit += expanded[k] != kBlack;
        differ += expanded[k] != indexed[k];
    }
    EXPECT_GT(lit, kWidth * kHeight / 4) << "the fans cover a good part of the window";
    EXPECT_EQ(differ, 0);
    Graphics::DestroyTexture(white);
}

TEST_F(IndexedDrawTest, DrawsOutsideTheArraysAreLeftOutAndTheRestDrawn) {
    std::vector<IndexedVertex> v;
    std::vector<uint16_t> i;
    AddRect(&v, &i, 0, 0, 16, 16, kRed);
    AddRect(&v, &i, 32, 0, 48, 16, kGreen);
    const IndexedDraw draws[] = {
        {nullptr, {0, 0, kWidth, kHeight}, 6, 12, 0},           // indices past the end
        {nullptr, {0, 0, kWidth, kHeight}, 0xFFFFFFFFu, 6, 0},  // a first index that wraps
        {nullptr, {0, 0, kWidth, kHeight}, 0, 6, 8},            // a first vertex past the end
        {nullptr, {0, 0, kWidth, kHeight}, 0, 0, 0},            // nothing
        {nullptr, {0, 0, kWidth, kHeight}, 6, 6, 0},
    };
    Graphics::DrawIndexedTriangles(v.data(), static_cast<int32_t>(v.size()), i.data(), static_cast<int32_t>(i.size()),
                                   draws, 5);
    EXPECT_EQ(BackBufferPixel(8, 8), kBlack);
    EXPECT_EQ(BackBufferPixel(40, 8), kGreen);
}

TEST_F(IndexedDrawTest, ListsLargerThanTheIndexRingAndRepeatedListsDrawWhatWasGiven) {
    // One list of more indices than the index ring holds is drawn from the
    // caller's memory; then small lists again, many times over, go round
    // the rings: each pass covers the last, so an old upload read again
    // shows as the colour of an earlier pass.
    constexpr int kQuads = 120000;  // 720,000 indices, 1.4 MB; 9.6 MB of vertices
    std::vector<IndexedVertex> v;
    std::vector<uint16_t> i;
    std::vector<IndexedDraw> draws;
    // A pass over the window, a quad a pixel; the passes follow each other
    // in the arrays, each drawn from its own first vertex.
    for (int q = 0; q < kWidth * kHeight; ++q) {
        const auto x = static_cast<float>(q % kWidth), y = static_cast<float>(q / kWidth);
        AddRect(&v, &i, x, y, x + 1, y + 1, kRed);
    }
    const auto passVertices = static_cast<uint32_t>(v.size());
    const auto passIndices = static_cast<uint32_t>(i.size());
    const int passes = kQuads / (kWidth * kHeight);
    // Each pass gets its own copy of the vertices, the last one green, and
    // its own copy of the indices, all counted from the pass's first vertex.
    for (int p = 1; p < passes; ++p) {
        for (uint32_t k = 0; k < passVertices; ++k) {
            IndexedVertex copy = v[k];
            copy.colour = p == passes - 1 ? kGreen : (p % 2 ? kBlue : kRed);
            v.push_back(copy);
        }
        for (uint32_t k = 0; k < passIndices; ++k) i.push_back(i[k]);
    }
    for (int p = 0; p < passes; ++p)
        draws.push_back({nullptr, {0, 0, kWidth, kHeight}, passIndices * static_cast<uint32_t>(p), passIndices,
                         passVertices * static_cast<uint32_t>(p)});
    ASSERT_GT(i.size() * 2, static_cast<size_t>(1 << 20)) << "more indices than the index ring holds";
    Graphics::DrawIndexedTriangles(v.data(), static_cast<int32_t>(v.size()), i.data(), static_cast<int32_t>(i.size()),
                                   draws.data(), static_cast<int32_t>(draws.size()));
    for (int y = 0; y < kHeight; y += 5)
        for (int x = 0; x < kWidth; x += 3) ASSERT_EQ(BackBufferPixel(x, y), kGreen) << x << "," << y;

    // Small lists, round the rings many times.
    std::vector<IndexedVertex> small;
    std::vector<uint16_t> smallIndices;
    for (int pass = 0; pass < 400; ++pass) {
        small.clear();
        smallIndices.clear();
        const uint32_t colour = pass == 399 ? kWhite : (pass % 2 ? kRed : kBlue);
        for (int q = 0; q < kWidth * kHeight / 4; ++q) {
            const auto x = static_cast<float>(q % (kWidth / 2) * 2), y = static_cast<float>(q / (kWidth / 2) * 2);
            AddRect(&small, &smallIndices, x, y, x + 2, y + 2, colour);
        }
        const IndexedDraw all = {nullptr, {0, 0, kWidth, kHeight}, 0, static_cast<uint32_t>(smallIndices.size()), 0};
        Graphics::DrawIndexedTriangles(small.data(), static_cast<int32_t>(small.size()), smallIndices.data(),
                                       static_cast<int32_t>(smallIndices.size()), &all, 1);
    }
    for (int y = 0; y < kHeight; y += 5)
        for (int x = 0; x < kWidth; x += 3) ASSERT_EQ(BackBufferPixel(x, y), kWhite) << x << "," << y;
}

// Passes over the window of a quad each 2 x 2 pixels, each its own list of
// 61 KB of vertices; the last pass in `last`, the others red and blue in turn.
void DrawPasses(int passes, uint32_t last) {
    std::vector<IndexedVertex> v;
    std::vector<uint16_t> i;
    for (int pass = 0; pass < passes; ++pass) {
        v.clear();
        i.clear();
        const uint32_t colour = pass == passes - 1 ? last : (pass % 2 ? kRed : kBlue);
        for (int q = 0; q < kWidth * kHeight / 4; ++q) {
            const auto x = static_cast<float>(q % (kWidth / 2) * 2), y = static_cast<float>(q / (kWidth / 2) * 2);
            AddRect(&v, &i, x, y, x + 2, y + 2, colour);
        }
        const IndexedDraw all = {nullptr, {0, 0, kWidth, kHeight}, 0, static_cast<uint32_t>(i.size()), 0};
        Graphics::DrawIndexedTriangles(v.data(), static_cast<int32_t>(v.size()), i.data(), static_cast<int32_t>(i.size()),
                                       &all, 1);
    }
}

TEST_F(IndexedDrawTest, RingsTheContextLostAreMadeAgainWhenTheirTurnComes) {
    // 400 passes of 61 KB of vertices and 9 KB of indices go round the
    // vertex rings twice and the index rings once: every ring is made.
    DrawPasses(400, kGreen);
    Graphics::StreamBuffers& stream = Graphics::g_GLState.stream;
    for (uint32_t ring : stream.rings) ASSERT_NE(ring, 0u);
    for (uint32_t ring : stream.indexRings) ASSERT_NE(ring, 0u);
    // A lost context keeps the names and gives empty buffers for them.
    for (uint32_t ring : stream.rings) g_GL.DeleteBuffers(1, &ring);
    for (uint32_t ring : stream.indexRings) g_GL.DeleteBuffers(1, &ring);
    Graphics::BeginScene();
    GR_Draw_Clear(kBlack);
    DrawPasses(400, kWhite);
    Graphics::EndScene();
    for (int y = 0; y < kHeight; y += 5)
        for (int x = 0; x < kWidth; x += 3) ASSERT_EQ(BackBufferPixel(x, y), kWhite) << x << "," << y;
}

}  // namespace indexed_draw
