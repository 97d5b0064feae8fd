// Vector shapes as they reach the vertex batch: the colour of a solid fill
// through the draw colour and the object's transform, fringes only with
// anti-aliasing on (two triangles per pair, fading to the fringe add), the
// frame picked from a wrapped index, and a mesh with more points than the
// work tables hold skipped with its message while the others draw.
#include <memory>
#include <string>
#include <vector>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics_API/CommonOpenGL/GLBackendState.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/VectorData.h"
#include "tests/support/CaptureConsole.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::GLTest;

namespace {

struct BatchVertex {
    float x, y, z;
    uint32_t colour;
};

// A triangle of the given colour with a fringe along its first edge.
VectorItem Triangle(uint32_t colour, size_t points = 3) {
    VectorItem item;
    item.kind = VECTOR_ITEM_SHAPE;
    VectorSubshape& sub = item.subshapes.emplace_back();
    auto solid = std::make_unique<VectorFillStyle>();
    solid->kind = VECTOR_FILL_SOLID;
    solid->colour = colour;
    sub.fillStyles.push_back(std::move(solid));
    VectorMesh& mesh = sub.meshes.emplace_back();
    mesh.fillStyle = 0;
    mesh.fillPoints = {{0, 0}, {200, 0}, {0, 200}};
    mesh.fillPoints.resize(points, {0, 0});
    mesh.fillTriangles = {0, 1, 2};
    mesh.fillFringePairs = {0, 1};
    mesh.fillFringePoints = {{0, -1}, {0, -1}};
    return item;
}

VectorObject Showing(int32_t item) {
    VectorObject object;
    object.drawn = 1;
    object.item = item;
    object.depth = 1;
    for (int k = 0; k < 4; ++k) object.colourMultiply[k] = 256;
    Matrix_Identity(&object.transform);
    return object;
}

class VectorDraw : public GLTest {
protected:
    void SetUp() override {
        sprite.kind = SPRITE_VECTOR;
        sprite.vectorData = new VectorData();
        GR_SetDepth(0);
        Graphics::Flush();
    }
    void TearDown() override {
        VectorSpriteAAEnabled = false;
        Graphics::Flush();
        sprite.Clear();
        GLTest::TearDown();
    }

    std::vector<BatchVertex> Drawn(int frame) {
        Graphics::Flush();
        sprite.DrawVector(frame, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1);
        const Graphics::VertexBatch& batch = Graphics::g_GLState.batch;
        const auto* v = reinterpret_cast<const BatchVertex*>(batch.buffer);
        std::vector<BatchVertex> out(v, v + (batch.primitive == PRIM_TRIANGLES ? batch.count : 0));
        Graphics::Flush();
        return out;
    }

    CSprite sprite;
};

TEST_F(VectorDraw, SolidFillsAndFringes) {
    VectorData& data = *sprite.vectorData;
    data.items.push_back(Triangle(0xFF0000FFu));  // opaque red, red in the low byte
    data.frames.emplace_back().objects.push_back(Showing(0));
    sprite.frameCount = 1;

    // White at alpha 1: (255 x 255) >> 8 = 254 of red and of alpha.
    std::vector<BatchVertex> v = Drawn(0);
    ASSERT_EQ(v.size(), 3u) << "no fringe with anti-aliasing off";
    for (const BatchVertex& p : v) EXPECT_EQ(p.colour, 0xFE0000FEu);
    EXPECT_FLOAT_EQ(v[1].x, 10);  // 200 twentieths

    VectorSpriteAAEnabled = true;
    v = Drawn(0);
    // The pair's two triangles first, then the fill.
    ASSERT_EQ(v.size(), 9u);
    const bool outer[6] = {false, false, true, true, false, true};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(v[k].colour >> 24, outer[k] ? 0u : 0xFEu) << k;
        EXPECT_EQ(v[k].colour & 0xFFFFFFu, 0xFEu) << k;
    }
    // The outer edge lies out along the offset, by the fringe width.
    EXPECT_LT(v[2].y, 0);

    // The object's colour transform: half the red, plus 16 blue.
    data.frames[0].objects[0].colourMultiply[0] = 128;
    data.frames[0].objects[0].colourAdd[2] = 16;
    VectorSpriteAAEnabled = false;
    v = Drawn(0);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].colour, 0xFE10007Fu);
}

TEST_F(VectorDraw, FramesWrap) {
    VectorData& data = *sprite.vectorData;
    for (int f = 0; f < 10; ++f) {
        data.items.push_back(Triangle(0xFF000000u | static_cast<uint32_t>(f)));
        data.frames.emplace_back().objects.push_back(Showing(f));
    }
    sprite.frameCount = 10;
    struct Case {
        int frame, shown;
    } cases[] = {{-1, 9}, {25, 5}, {3, 3}};
    for (const Case& c : cases) {
        const std::vector<BatchVertex> v = Drawn(c.frame);
        ASSERT_EQ(v.size(), 3u) << c.frame;
        // Red byte f: (f x 255) >> 8 is f - 1 for f > 0.
        EXPECT_EQ(v[0].colour & 0xFFu, static_cast<uint32_t>(c.shown * 255 >> 8)) << c.frame;
    }
}

TEST_F(VectorDraw, AMeshPastTheWorkTablesIsSkipped) {
    VectorData& data = *sprite.vectorData;
    data.items.push_back(Triangle(0xFF0000FFu, 70000));
    VectorMesh second = data.items[0].subshapes[0].meshes[0];
    second.fillPoints.resize(3);
    data.items[0].subshapes[0].meshes.push_back(second);
    data.frames.emplace_back().objects.push_back(Showing(0));
    sprite.frameCount = 1;
    RunnerConsoleCapture log;
    EXPECT_EQ(Drawn(0).size(), 3u);
    EXPECT_EQ(log.text, "SWF subshape has too many verts!!");
}

}  // namespace
