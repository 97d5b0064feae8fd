// A motion-planning grid drawn as it reaches the window: each cell a filled
// rectangle over its own room rectangle, red when blocked and green when
// free, at the draw alpha.
#include "Files/Graphics/Graphics.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Particle/Particle.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::BackBufferPixel;

namespace {

class GLMotionGridDrawTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::ShowWholeWindow();
        GR_SetDrawAlpha(1);
        MotionGrid_FreeAll();
    }
    void TearDown() override {
        MotionGrid_FreeAll();
        GR_SetDrawAlpha(1);
        gltest::GLTest::TearDown();
    }
};

// Three columns and two rows of 10 x 10 from (8, 4); cell (1, 0) blocked.
TEST_F(GLMotionGridDrawTest, BlockedCellsAreRedAndFreeOnesGreen) {
    GR_Draw_Clear(0xFF000000u);
    const int32_t grid = MotionGrid_Create(8, 4, 3, 2, 10, 10);
    MotionGrid_AddCell(grid, 1, 0);
    MotionGrid_Draw(grid);
    Graphics::Flush();
    const struct {
        int x, y;
        uint32_t colour;
    } probes[] = {
        {13, 9, 0x008000},  {23, 9, 0x0000FF},  {19, 5, 0x0000FF}, {33, 19, 0x008000},
        {9, 23, 0x008000},  {7, 9, 0x000000},   {13, 3, 0x000000}, {39, 9, 0x000000},
        {13, 25, 0x000000},
    };
    for (const auto& p : probes)
        EXPECT_EQ(BackBufferPixel(p.x, p.y) & 0xFFFFFF, p.colour) << p.x << "," << p.y;
}

TEST_F(GLMotionGridDrawTest, CellsAreDrawnAtTheDrawAlpha) {
    GR_Draw_Clear(0xFF000000u);
    const int32_t grid = MotionGrid_Create(0, 0, 1, 1, 10, 10);
    GR_SetDrawAlpha(0.5f);
    MotionGrid_Draw(grid);
    Graphics::Flush();
    const uint32_t green = (BackBufferPixel(5, 5) >> 8) & 0xFF;
    EXPECT_GE(green, 63u);
    EXPECT_LE(green, 65u);
    MotionGrid_Draw(grid + 1);  // no such grid: nothing drawn, nothing reported
}

}  // namespace
