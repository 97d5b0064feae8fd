// Masks, bounding boxes and frame wrapping against hand-computed coverage.
#include "Files/Sprite/Sprite_Class.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Checks mask building and reading, bounding boxes, the radius and frame wrapping on sprites whose
// fields are set by hand, without any frame bitmaps. Build passes raw pixels to BuildFrameMask and
// returns the bytes, and Draw turns them into text through MaskPixel. Both take their extent from
// the sprite's box, so the box must be set before building and stay the same until the mask is
// drawn.
constexpr uint32_t kSolid = 0xFF000000u;

// The mask as rows of '#' and '.', one character per box pixel.
std::string Draw(const CSprite& sprite, const uint8_t* mask) {
    std::string out;
    for (int y = static_cast<int>(sprite.bbox.top); y <= static_cast<int>(sprite.bbox.bottom); ++y) {
        for (int x = static_cast<int>(sprite.bbox.left); x <= static_cast<int>(sprite.bbox.right); ++x) {
            out += sprite.MaskPixel(x, y, mask) ? '#' : '.';
        }
        out += '\n';
    }
    return out;
}

// Returns a mask of the size the sprite's box demands. An ellipse or diamond comes from the box
// alone, so tests may pass no pixels for it; a previous mask, if given, is merged in.
std::vector<uint8_t> Build(const CSprite& sprite, const std::vector<uint32_t>& pixels, MaskShape shape,
                           uint32_t tolerance, const uint8_t* previous = nullptr) {
    // Box edges are inclusive, hence the + 1: rows 0..4 are five rows. The 0xAA filling puts set
    // bits in the buffer beforehand, so a builder that failed to clear a pixel would show up as a
    // stray '#'.
    std::vector<uint8_t> mask(static_cast<size_t>(sprite.MaskStride()) *
                              static_cast<size_t>(sprite.bbox.bottom - sprite.bbox.top + 1), 0xAA);
    sprite.BuildFrameMask(previous, mask.data(), pixels.data(), static_cast<int64_t>(pixels.size()), shape, tolerance);
    return mask;
}

TEST(SpriteMask, NewSpriteIsEmptyAndPrecise) {
    CSprite sprite;
    EXPECT_EQ(sprite.width, 1);
    EXPECT_EQ(sprite.height, 1);
    EXPECT_EQ(sprite.frameCount, 0);
    EXPECT_EQ(sprite.collisionKind, COLLISION_PRECISE);
    EXPECT_TRUE(sprite.transparent);
    EXPECT_TRUE(sprite.preload);
    EXPECT_FLOAT_EQ(sprite.playbackSpeed, 30.0f);
    // Without masks GetMask gives null, which MaskPixel treats as solid.
    EXPECT_EQ(sprite.GetMask(0), nullptr);
}

TEST(SpriteMask, PreciseMaskTakesPixelsAboveTheToleranceInsideTheBox) {
    // A 4 x 3 image with alphas given per pixel; the box is columns 1..3, rows 1..2.
    CSprite sprite;
    sprite.width = 4;
    sprite.height = 3;
    sprite.bbox = {1, 1, 3, 2};
    const std::vector<uint32_t> pixels = {
        kSolid, kSolid,     kSolid,     kSolid,
        0,      0x80FFFFFF, 0x7F000000, kSolid,
        kSolid, 0,          kSolid,     0x01000000,
    };
    // Row 1 holds alphas 0x80, 0x7F and 0xFF: the middle one equals the tolerance and is left out.
    // In row 2 only the middle pixel passes. With tolerance 0, even alpha 0x01 counts as solid.
    const std::vector<uint8_t> mask = Build(sprite, pixels, MASK_PRECISE, 0x7F000000u);
    EXPECT_EQ(Draw(sprite, mask.data()), "#.#\n.#.\n");
    EXPECT_EQ(Draw(sprite, Build(sprite, pixels, MASK_PRECISE, 0).data()), "###\n.##\n");
    // Tolerance 255 makes nothing solid.
    EXPECT_EQ(Draw(sprite, Build(sprite, pixels, MASK_PRECISE, 0xFF000000u).data()), "...\n...\n");
}

TEST(SpriteMask, RowsAreStoredFromTheBoxLeftWithBit7First) {
    CSprite sprite;
    sprite.width = 10;
    sprite.height = 2;
    sprite.bbox = {0, 0, 9, 1};
    std::vector<uint32_t> pixels(20, 0);
    // Solid pixels at columns 0 and 8 of row 0 and at column 9 of row 1.
    pixels[0] = pixels[8] = pixels[10 + 9] = kSolid;
    const std::vector<uint8_t> mask = Build(sprite, pixels, MASK_PRECISE, 0);
    ASSERT_EQ(sprite.MaskStride(), 2);
    EXPECT_EQ(mask[0], 0x80);
    // Ten columns take two bytes, the second holding just columns 8 and 9 in its top bits. The &
    // 0xC0 leaves out the six unused bits, about which nothing is promised.
    EXPECT_EQ(mask[1] & 0xC0, 0x80);
    EXPECT_EQ(mask[3] & 0xC0, 0x40);
}

TEST(SpriteMask, OnePixelWideBoxStillUsesAByteARow) {
    CSprite sprite;
    sprite.width = 3;
    sprite.height = 2;
    // The box starts at image column 2, yet that column is stored in bit 7, since bits count from
    // the box's left edge.
    sprite.bbox = {2, 0, 2, 1};
    EXPECT_EQ(sprite.MaskStride(), 1);
    const std::vector<uint32_t> pixels = {0, 0, kSolid, 0, 0, 0};
    EXPECT_EQ(Draw(sprite, Build(sprite, pixels, MASK_PRECISE, 0).data()), "#\n.\n");
}

TEST(SpriteMask, EllipseOfFiveByFiveLeavesOnlyTheCorners) {
    CSprite sprite;
    sprite.width = sprite.height = 5;
    sprite.bbox = {0, 0, 4, 4};
    // With half-axes of 2.5, a corner pixel lies at 4 / 6.25 + 4 / 6.25 = 1.28, outside, while its
    // neighbour at 1 / 6.25 + 4 / 6.25 = 0.8 is inside.
    EXPECT_EQ(Draw(sprite, Build(sprite, {}, MASK_ELLIPSE, 0).data()),
              ".###.\n"
              "#####\n"
              "#####\n"
              "#####\n"
              ".###.\n");
}

TEST(SpriteMask, DiamondOfFiveByFive) {
    // |dx| / 2.5 + |dy| / 2.5 < 1: |dx| + |dy| <= 2.
    CSprite sprite;
    sprite.width = sprite.height = 5;
    sprite.bbox = {0, 0, 4, 4};
    EXPECT_EQ(Draw(sprite, Build(sprite, {}, MASK_DIAMOND, 0).data()),
              "..#..\n"
              ".###.\n"
              "#####\n"
              ".###.\n"
              "..#..\n");
}

TEST(SpriteMask, PreviousMaskIsOredIn) {
    CSprite sprite;
    sprite.width = sprite.height = 5;
    sprite.bbox = {0, 0, 4, 4};
    const std::vector<uint8_t> diamond = Build(sprite, {}, MASK_DIAMOND, 0);
    std::vector<uint32_t> corner(25, 0);
    corner[0] = kSolid;
    // The corner comes from the new pixels and the diamond from the previous mask, although those
    // pixels are transparent there.
    EXPECT_EQ(Draw(sprite, Build(sprite, corner, MASK_PRECISE, 0, diamond.data()).data()),
              "#.#..\n"
              ".###.\n"
              "#####\n"
              ".###.\n"
              "..#..\n");
}

TEST(SpriteMask, PixelsOutsideTheBoxAreNeverSolid) {
    CSprite sprite;
    // Three columns fit in one byte a row, so three bytes cover the box. With every bit set, a
    // false answer can come only from the box check.
    sprite.bbox = {2, 3, 4, 5};
    const uint8_t full[3] = {0xFF, 0xFF, 0xFF};
    const struct {
        int x, y;
        bool solid;
    } cases[] = {{2, 3, true}, {4, 5, true}, {1, 3, false}, {5, 3, false}, {2, 2, false}, {2, 6, false}};
    for (const auto& c : cases) EXPECT_EQ(sprite.MaskPixel(c.x, c.y, full), c.solid) << c.x << "," << c.y;
    // A null mask is solid everywhere, even far outside the box, so callers must test the box
    // themselves.
    EXPECT_TRUE(sprite.MaskPixel(-100, -100, nullptr));
}

TEST(SpriteMask, GameFileBlockGivesEachFrameItsMaskOrTheFirst) {
    // Box 0..7 by 0..1: one byte a row, two bytes a mask, four masks.
    const uint8_t block[8] = {1, 1, 2, 2, 3, 3, 4, 4};
    CSprite sprite;
    sprite.bbox = {0, 0, 7, 1};
    sprite.frameCount = 4;
    sprite.maskBlock = block;
    sprite.blockCount = 4;
    // Frame numbers wrap in both directions: 4 and -4 reach frame 0, while -1 and -5 reach frame
    // 3, whose bytes are 4.
    const struct {
        int frame;
        uint8_t first;
    } cases[] = {{0, 1}, {3, 4}, {4, 1}, {-1, 4}, {-4, 1}, {-5, 4}};
    for (const auto& c : cases) EXPECT_EQ(*sprite.GetMask(c.frame), c.first) << "frame " << c.frame;
    sprite.separateMasks = false;
    // The pointer leads straight into the block, so the block must live as long as the sprite uses
    // it.
    EXPECT_EQ(sprite.GetMask(3), block);
}

TEST(SpriteMask, ScaledBoxIsRelativeToTheOriginWithFarEdges) {
    CSprite sprite;
    sprite.bbox = {0, 2, 9, 5};
    sprite.xOrigin = 5;
    sprite.yOrigin = 1;
    // The far edges are right + 1 and bottom + 1, so at scale 1 the box runs from 0 - 5 = -5 to 10
    // - 5 = 5. A negative scale swaps the edges to keep left <= right and top <= bottom: at ys
    // -0.5, the edges 1 and 5 become -0.5 and -2.5, and the smaller one is the top.
    const struct {
        float xs, ys;
        SpriteRect box;
    } cases[] = {
        {1, 1, {-5, 1, 5, 5}},
        {-2, 1, {-10, 1, 10, 5}},
        {2, -0.5f, {-10, -2.5f, 10, -0.5f}},
    };
    for (const auto& c : cases) {
        const SpriteRect box = sprite.GetScaledBBox(c.xs, c.ys);
        EXPECT_FLOAT_EQ(box.left, c.box.left) << c.xs << "," << c.ys;
        EXPECT_FLOAT_EQ(box.top, c.box.top) << c.xs << "," << c.ys;
        EXPECT_FLOAT_EQ(box.right, c.box.right) << c.xs << "," << c.ys;
        EXPECT_FLOAT_EQ(box.bottom, c.box.bottom) << c.xs << "," << c.ys;
    }
}

TEST(SpriteMask, RadiusIsTheFarthestCornerRoundedUp) {
    CSprite sprite;
    // A 32 x 32 sprite with its origin at (0, 0) has its far corner at sqrt(2048) = 45.25, rounded
    // up to 46. The origin may lie outside the image: from (12, 0) the corner (0, 1) is sqrt(145)
    // = 12.04 away, giving 13.
    const struct {
        int w, h, ox, oy, radius;
    } cases[] = {{32, 32, 0, 0, 46}, {32, 32, 16, 16, 23}, {3, 4, 0, 0, 5}, {10, 1, 12, 0, 13},
                   // A damaged record's origin: the radius stops at the largest int,
                   // also where a corner's distance squared passes 2^63.
                   {1, 1, 2147483647, 2147483647, 2147483647},
                   {2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1, 2147483647}};
    for (const auto& c : cases) {
        sprite.width = c.w, sprite.height = c.h, sprite.xOrigin = c.ox, sprite.yOrigin = c.oy;
        EXPECT_EQ(sprite.GetMaxRadius(), c.radius) << c.w << "x" << c.h << " at " << c.ox << "," << c.oy;
    }
}

TEST(FrameWrap, WrapsIntoTheFrameRange) {
    EXPECT_FLOAT_EQ(FloatWrap(2.5f, 4), 2.5f);
    EXPECT_FLOAT_EQ(FloatWrap(-0.5f, 4), 3.5f);
    EXPECT_FLOAT_EQ(FloatWrap(9.25f, 4), 1.25f);
    // A frame count of 0 leaves the value unchanged, as there is no range to wrap into.
    EXPECT_FLOAT_EQ(FloatWrap(-3.0f, 0), -3.0f);
    // Wrapping comes before rounding down: -0.5 becomes 3.5 and then 3.
    EXPECT_EQ(FloorWrap(-0.5f, 4), 3);
    EXPECT_EQ(FloorWrap(7.9f, 4), 3);
    // 1e20 does not fit an int, so the value has to be wrapped while still floating-point and
    // converted afterwards.
    EXPECT_EQ(FloorWrap(1e20f, 3), static_cast<int>(std::fmod(static_cast<double>(1e20f), 3)));
}

}  // namespace
