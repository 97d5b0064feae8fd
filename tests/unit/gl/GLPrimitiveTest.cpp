// Primitive shapes as they reach GL: the vertex counts of each shape at a
// circle precision, the precision's rounding, outlines lighting their corner
// pixels, degenerate shapes drawing nothing, and the draw colour and alpha.
#include <functional>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Platform/MemoryManager.h"
#include "tests/unit/gl/GLTestContext.h"
#include "tests/unit/values/ValuesTestSupport.h"

using gltest::BackBufferPixel;
using gltest::kHeight;
using gltest::kWidth;

namespace {

// Checks shapes in two ways: by counting the draws GL receives between two flushes, and by reading
// pixels back from the window after a clear. Precision, draw colour and alpha are global state, so
// SetUp puts them at known values and TearDown puts them back for whatever test runs next. Tests
// that count must flush before the counter is made, because drawing is batched and earlier
// vertices would otherwise be counted too.
class GLPrimitiveTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::ShowWholeWindow();
        GR_SetDrawColour(0xFFFFFF);
        GR_SetDrawAlpha(1);
        GR_SetCirclePrecision(24);
    }
    void TearDown() override {
        GR_SetCirclePrecision(24);
        GR_SetDrawColour(0xFFFFFF);
        GR_SetDrawAlpha(1);
        errors.Reset();
        gltest::GLTest::TearDown();
    }
    ErrorCapture errors;
};

TEST_F(GLPrimitiveTest, ShapesSendTheirVertexCounts) {
    // The counts follow from precision 24: a filled circle is 24 triangles of 3 vertices, 72 in
    // all, and its outline is a strip of 24 points plus the first one again, 25. The round
    // rectangle has 28 edge points, four more than the circle, which gives 28 * 3 = 84 filled and
    // 28 + 1 = 29 as an outline.
    struct Case {
        const char* name;
        std::function<void()> draw;
        int draws;
        int lastCount;
    } cases[] = {
        {"filled circle", [] { GR_Draw_Circle(false, 20, 20, 10); }, 1, 72},
        {"circle outline", [] { GR_Draw_Circle(true, 20, 20, 10); }, 1, 25},
        {"filled ellipse", [] { GR_Draw_Ellipse(false, 2, 2, 30, 12); }, 1, 72},
        {"filled round rectangle", [] { GR_Draw_RoundRect(false, 2, 2, 40, 30, 10, 10); }, 1, 84},
        {"round rectangle outline", [] { GR_Draw_RoundRect(true, 2, 2, 40, 30, 10, 10); }, 1, 29},
        {"filled rectangle", [] { GR_Draw_Rectangle(false, 2, 2, 9, 9); }, 1, 6},
        // A line strip round the edge, then the four corners as points.
        {"rectangle outline", [] { GR_Draw_Rectangle(true, 2, 2, 9, 9); }, 2, 4},
        {"triangle outline", [] { GR_Draw_Triangle(true, 1, 1, 9, 1, 5, 8); }, 1, 4},
        {"thick line", [] { GR_Draw_LineWidth(1, 1, 30, 20, 3); }, 1, 6},
        {"thick line of no length", [] { GR_Draw_LineWidth(5, 5, 5, 5, 3); }, 0, 0},
        {"arrow of no length", [] { GR_Draw_Arrow(5, 5, 5, 5, 4); }, 0, 0},
        {"button", [] { GR_Draw_Button(true, 2, 2, 20, 12); }, 1, 12},
    };
    for (const Case& c : cases) {
        Graphics::Flush();
        gltest::DrawCounter counter;
        c.draw();
        // The shape sits in the batch until this flush, so the counter would still read 0 without
        // it.
        Graphics::Flush();
        EXPECT_EQ(counter.draws(), c.draws) << c.name;
        // With no draw expected there is no last count to compare, so the zero in those rows is a
        // filler.
        if (c.draws > 0) {
            EXPECT_EQ(counter.lastCount(), c.lastCount) << c.name;
        }
    }
}

TEST_F(GLPrimitiveTest, CirclePrecisionIsAMultipleOfFourFromFourToSixtyFour) {
    // Values between multiples of four go down, not to the nearest: 31 gives 28. The ends of the
    // range catch the rest, so 2 and -7 give 4 and 100 gives 64.
    const int cases[][2] = {{2, 4}, {-7, 4}, {4, 4}, {30, 28}, {31, 28}, {64, 64}, {100, 64}};
    for (const auto& c : cases) {
        GR_SetCirclePrecision(c[0]);
        EXPECT_EQ(GR_GetCirclePrecision(), c[1]) << c[0];
    }
    GR_SetCirclePrecision(8);
    Graphics::Flush();
    gltest::DrawCounter counter;
    GR_Draw_Circle(false, 20, 20, 10);
    Graphics::Flush();
    // The stored precision reaches the geometry: 8 segments of 3 vertices make 24.
    EXPECT_EQ(counter.lastCount(), 24);
}

TEST_F(GLPrimitiveTest, OutlineRectangleLightsItsEdgesAndCornersOnly) {
    GR_Draw_Clear(0xFF000000u);
    GR_SetDrawColour(0x00FF00);
    GR_Draw_Rectangle(true, 2, 3, 8, 7);
    // Both given corners belong to the outline, so (8, 7) is lit while (9, 7) and (5, 8), one
    // pixel further out, are not. (5, 5) shows that the inside stays empty.
    const struct {
        int x, y;
        bool lit;
    } points[] = {{2, 3, true}, {8, 3, true}, {8, 7, true}, {2, 7, true}, {5, 3, true},
                  {2, 5, true}, {5, 5, false}, {1, 3, false}, {9, 7, false}, {5, 8, false}};
    for (const auto& p : points)
        EXPECT_EQ((BackBufferPixel(p.x, p.y) & 0xFFFFFF) == 0x00FF00, p.lit) << p.x << "," << p.y;
}

TEST_F(GLPrimitiveTest, DrawAlphaIsClampedAndBlendsTheShape) {
    GR_SetDrawAlpha(2);
    EXPECT_EQ(GR_GetDrawAlphaByte(), 255);
    GR_SetDrawAlpha(-1);
    EXPECT_EQ(GR_GetDrawAlpha(), 0.0f);
    GR_SetDrawAlpha(0.5f);
    // The byte is cut, not rounded: 0.5 * 255 = 127.5 becomes 127, which is the 0x7F in the top
    // byte of the colour checked below.
    EXPECT_EQ(GR_GetDrawAlphaByte(), 127);
    GR_SetDrawColour(0x0000FF);
    EXPECT_EQ(GR_GetDrawColour(), 0x7F0000FFu);
    GR_Draw_Clear(0xFF000000u);
    GR_Draw_Rectangle(false, 0, 0, 3, 3);
    const uint32_t red = BackBufferPixel(1, 1) & 0xFF;
    // Red 255 at alpha 127/255 over black comes to 127; one step either way is allowed for the
    // rounding of the blend.
    EXPECT_GE(red, 126u);
    EXPECT_LE(red, 128u);
}

TEST_F(GLPrimitiveTest, UserPrimitiveKeepsAtMostOneThousandAndOneVertices) {
    Graphics::Flush();
    gltest::DrawCounter counter;
    // Two vertices do not complete a triangle, so ending the primitive here must send nothing at
    // all.
    GR_Primitive_Begin(PRIM_TRIANGLES, -1);
    GR_Primitive_Vertex(1, 1);
    GR_Primitive_Vertex(5, 1);
    GR_Primitive_End();
    Graphics::Flush();
    EXPECT_EQ(counter.draws(), 0);
    GR_Primitive_Begin(PRIM_POINTS, -1);
    // The modulo keeps x within 0..59, inside the window. Four more vertices are offered than are
    // kept; the surplus is dropped and the primitive is still drawn.
    for (int i = 0; i < 1005; ++i) GR_Primitive_Vertex(static_cast<float>(i % 60), 2);
    GR_Primitive_End();
    Graphics::Flush();
    EXPECT_EQ(counter.lastCount(), 1001);
    GR_Primitive_Begin(PRIM_TRIANGLES, 123456789);
    EXPECT_EQ(errors.Take(), "Illegal texture supplied.");
}

}  // namespace
