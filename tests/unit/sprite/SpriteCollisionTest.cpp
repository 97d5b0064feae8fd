// Pixel-exact collision tests on sprites whose masks are drawn as text.
#include "Files/Code/VM_Compare.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A one-frame sprite of the rows' size, the box the whole frame, '#' solid.
std::unique_ptr<CSprite> Drawn(const std::vector<std::string>& rows, int xOrigin = 0, int yOrigin = 0) {
    auto sprite = std::make_unique<CSprite>();
    sprite->width = static_cast<int>(rows[0].size());
    sprite->height = static_cast<int>(rows.size());
    sprite->xOrigin = xOrigin;
    sprite->yOrigin = yOrigin;
    sprite->frameCount = 1;
    sprite->bbox = {0, 0, static_cast<float>(sprite->width - 1), static_cast<float>(sprite->height - 1)};
    std::vector<uint32_t> pixels;
    for (const std::string& row : rows) {
        for (char c : row) pixels.push_back(c == '#' ? 0xFF000000u : 0);
    }
    const int32_t bytes = sprite->MaskStride() * sprite->height;
    sprite->masks = static_cast<SpriteMask*>(MemoryManager::Alloc(sizeof(SpriteMask), __FILE__, __LINE__, true));
    sprite->masks[0] = {bytes, static_cast<uint8_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true))};
    sprite->maskCount = 1;
    sprite->masksBuiltHere = true;
    sprite->BuildFrameMask(nullptr, sprite->masks[0].bits, pixels.data(), static_cast<int64_t>(pixels.size()),
                           MASK_PRECISE, 0);
    return sprite;
}

// The room box of an unscaled, unrotated instance at (x, y).
SpriteRect BoxAt(const CSprite& s, float x, float y) {
    return {x - s.xOrigin + s.bbox.left, y - s.yOrigin + s.bbox.top, x - s.xOrigin + s.bbox.right + 1,
            y - s.yOrigin + s.bbox.bottom + 1};
}

SpriteRect LegacyBoxAt(const CSprite& s, float x, float y) {
    const SpriteRect b = BoxAt(s, x, y);
    return {b.left, b.top, b.right - 1, b.bottom - 1};
}

// Two 3 x 2 sprites side by side whose boxes share one column (x = 2): they
// collide only when both masks are set there.
TEST(PreciseCollision, OverlapOfOneColumnNeedsBothMasksSetThere) {
    const struct {
        const char* name;
        std::vector<std::string> a, b;
        bool hit;
    } cases[] = {
        {"BothSet", {"..#", "..."}, {"#..", "..."}, true},
        {"DifferentRows", {"..#", "..."}, {"...", "#.."}, false},
        {"OnlyOneSet", {"###", "###"}, {".##", ".##"}, false},
    };
    for (const auto& c : cases) {
        const auto a = Drawn(c.a);
        const auto b = Drawn(c.b);
        EXPECT_EQ(a->PreciseCollision(0, BoxAt(*a, 0, 0), b.get(), 0, BoxAt(*b, 2, 0), 0, 0, 1, 1, 0, 2, 0, 1, 1, 0),
                  c.hit)
            << c.name;
        EXPECT_EQ(a->PreciseCollisionLegacy(0, LegacyBoxAt(*a, 0, 0), b.get(), 0, LegacyBoxAt(*b, 2, 0), 0, 0, 1, 1,
                                            0, 2, 0, 1, 1, 0),
                  c.hit)
            << c.name << " (legacy)";
    }
}

TEST(PreciseCollision, ScaledInstanceUsesItsStretchedMask) {
    // A at 0: solid only at its pixel 1 ("..#." scaled 2 covers room 2..3 and
    // would be room 4..5 at pixel 2). B is one solid pixel at room x = 4.
    const auto a = Drawn({".#.."});
    const auto b = Drawn({"#"});
    const SpriteRect boxA = {0, 0, 8, 1};
    EXPECT_FALSE(a->PreciseCollision(0, boxA, b.get(), 0, BoxAt(*b, 4, 0), 0, 0, 2, 1, 0, 4, 0, 1, 1, 0));
    EXPECT_TRUE(a->PreciseCollision(0, boxA, b.get(), 0, BoxAt(*b, 3, 0), 0, 0, 2, 1, 0, 3, 0, 1, 1, 0));
    EXPECT_FALSE(a->PreciseCollision(0, boxA, b.get(), 0, BoxAt(*b, 3, 0), 0, 0, 0, 1, 0, 3, 0, 1, 1, 0));
}

TEST(PreciseCollision, LegacyMirroredInstanceIsTestedOnePixelLeft) {
    // A mirrored at x = 4 with origin 0 covers room 1..3 (pixel 0 at 3 after
    // the shift). B is one pixel at room 3.
    const auto a = Drawn({"#.."});
    const auto b = Drawn({"#"});
    const SpriteRect boxA = {1, 0, 3, 0};
    EXPECT_TRUE(a->PreciseCollisionLegacy(0, boxA, b.get(), 0, LegacyBoxAt(*b, 3, 0), 4, 0, -1, 1, 0, 3, 0, 1, 1, 0));
    EXPECT_FALSE(a->PreciseCollisionLegacy(0, boxA, b.get(), 0, LegacyBoxAt(*b, 2, 0), 4, 0, -1, 1, 0, 2, 0, 1, 1, 0));
}

TEST(PointCollision, SamplesTheMaskWithTheRightEdgeExcluded) {
    std::vector<std::string> rows(1, std::string(32, '#'));
    const auto s = Drawn(rows);
    const SpriteRect box = BoxAt(*s, 0, 0);
    const struct {
        float px, py;
        bool hit;
    } cases[] = {{0, 0, true}, {31.5f, 0.5f, true}, {32, 0, false}, {-0.5f, 0, false}, {5, 1, false}};
    for (const auto& c : cases) EXPECT_EQ(s->PointCollision(0, box, 0, 0, 1, 1, 0, c.px, c.py), c.hit) << c.px;
}

TEST(PointCollision, TinyAnglesAreNoRotationWhateverTheEpsilon) {
    // Solid only at (1, 0): a rotation about the origin by 90 degrees would move it.
    const auto s = Drawn({".#", ".."});
    const SpriteRect box = BoxAt(*s, 0, 0);
    const double saved = g_MathEpsilon;
    g_MathEpsilon = 1e-9;
    EXPECT_TRUE(s->PointCollision(0, box, 0, 0, 1, 1, 0.00005f, 1.5f, 0.5f));
    EXPECT_FALSE(s->PointCollision(0, box, 0, 0, 1, 1, 90, 1.5f, 0.5f));
    // Rotated by 90 degrees (counter-clockwise on screen), pixel (1, 0) lies above the origin.
    EXPECT_TRUE(s->PointCollision(0, box, 0, 0, 1, 1, 90, 0.5f, -1.5f));
    g_MathEpsilon = saved;
}

TEST(PointCollision, LegacyPointIsThePixelCentre) {
    const auto s = Drawn({"#.", ".."});
    const SpriteRect box = LegacyBoxAt(*s, 5, 5);
    EXPECT_TRUE(s->PointCollisionLegacy(0, box, 5, 5, 5, 1, 1, 0, 5));
    EXPECT_FALSE(s->PointCollisionLegacy(0, box, 5, 5, 6, 1, 1, 0, 5));
    EXPECT_FALSE(s->PointCollisionLegacy(0, box, 5, 5, 4, 1, 1, 0, 5));
}

TEST(RectangleCollision, FindsTheMaskInsideTheRectangleOnly) {
    const auto s = Drawn({"....", "...#"});
    const SpriteRect box = BoxAt(*s, 10, 10);
    EXPECT_TRUE(s->RectangleCollision(0, box, {13, 11, 20, 20}, 10, 10, 1, 1, 0));
    EXPECT_FALSE(s->RectangleCollision(0, box, {0, 0, 12.9f, 20}, 10, 10, 1, 1, 0));
    EXPECT_TRUE(s->RectangleCollisionLegacy(0, LegacyBoxAt(*s, 10, 10), 10, 10, {13, 11, 20, 20}, 1, 1, 0));
    EXPECT_FALSE(s->RectangleCollisionLegacy(0, LegacyBoxAt(*s, 10, 10), 10, 10, {0, 0, 12, 20}, 1, 1, 0));
}

TEST(RectangleCollision, RotatedInstanceIsFoundWhereItsRotatedMaskLies) {
    // A 4 x 1 bar with its origin at its left end, rotated 90 degrees, points up:
    // room x 0..1, y -4..0, outside the unrotated width's rows.
    const auto s = Drawn({"####"});
    const SpriteRect rotatedBox = {0, -4, 1, 0};
    EXPECT_TRUE(s->RectangleCollision(0, rotatedBox, {0, -3, 1, -2}, 0, 0, 1, 1, 90));
    EXPECT_FALSE(s->RectangleCollision(0, rotatedBox, {0, -3, 1, -2}, 0, 0, 1, 1, 0));
}

TEST(EllipseCollision, TakesPixelsInsideTheEllipseOnly) {
    // Solid only at its top-left pixel; the instance at (10, 10).
    const auto s = Drawn({"#....", ".....", "....."});
    const SpriteRect box = LegacyBoxAt(*s, 10, 10);
    EXPECT_TRUE(s->EllipseCollision(0, box, 10, 10, {8, 8, 12, 12}, 1, 1, 0));
    // (10, 10) is a corner of this ellipse's rectangle, outside the ellipse.
    EXPECT_FALSE(s->EllipseCollision(0, box, 10, 10, {10, 10, 14, 14}, 1, 1, 0));
    // Scaled by 2 the solid pixel covers room 10..11 by 10..11: the small
    // ellipse around (11, 11) reaches it through the mapping, one further
    // down and right does not.
    EXPECT_TRUE(s->EllipseCollision(0, {10, 10, 19, 15}, 10, 10, {10, 10, 12, 12}, 2, 2, 0));
    EXPECT_FALSE(s->EllipseCollision(0, {10, 10, 19, 15}, 10, 10, {14, 14, 16, 16}, 2, 2, 0));
}

TEST(LineCollision, WalksTheLineAcrossTheBox) {
    const auto s = Drawn({".....", "...#.", "....."});
    const SpriteRect box = BoxAt(*s, 0, 0);
    EXPECT_TRUE(s->LineCollision(0, box, 0, 0, 1, 1, 0, -5, 1.5f, 10, 1.5f));
    EXPECT_FALSE(s->LineCollision(0, box, 0, 0, 1, 1, 0, -5, 0.5f, 10, 0.5f));
    // A steep line through (3, 1).
    EXPECT_TRUE(s->LineCollision(0, box, 0, 0, 1, 1, 0, 3.5f, -4, 3.5f, 6));
    // Equal endpoints are a point.
    EXPECT_TRUE(s->LineCollision(0, box, 0, 0, 1, 1, 0, 3.5f, 1.5f, 3.5f, 1.5f));
}

TEST(LineCollision, LegacyLineFindsTheSamePixelsInEitherDirection) {
    // Solid pixels on the line from (2, 1) to (10, 5) of an instance at (0, 0).
    std::vector<std::string> rows(7, std::string(12, '.'));
    rows[3][6] = '#';
    const auto s = Drawn(rows);
    const SpriteRect box = LegacyBoxAt(*s, 0, 0);
    for (const auto& line : std::vector<std::vector<float>>{{2, 1, 10, 5}, {10, 5, 2, 1}}) {
        EXPECT_TRUE(s->LineCollisionLegacy(0, box, 0, 0, line[0], 1, 1, 0, line[1], line[2], line[3]));
    }
    for (const auto& line : std::vector<std::vector<float>>{{2, 2, 10, 6}, {10, 6, 2, 2}}) {
        EXPECT_FALSE(s->LineCollisionLegacy(0, box, 0, 0, line[0], 1, 1, 0, line[1], line[2], line[3]));
    }
    // A horizontal line is a rectangle test: (10, 3) to (2, 3) crosses (6, 3).
    EXPECT_TRUE(s->LineCollisionLegacy(0, box, 0, 0, 10, 1, 1, 0, 3, 2, 3));
    EXPECT_FALSE(s->LineCollisionLegacy(0, box, 0, 0, 10, 1, 1, 0, 4, 2, 4));
}

TEST(Collision, SpritesWithoutMasksAcceptTheirWholeBox) {
    CSprite plain;
    plain.frameCount = 1;
    plain.width = plain.height = 4;
    plain.bbox = {0, 0, 3, 3};
    EXPECT_TRUE(plain.PointCollision(0, {0, 0, 4, 4}, 0, 0, 1, 1, 0, 100, 100));
    EXPECT_TRUE(plain.RectangleCollision(0, {0, 0, 4, 4}, {1, 1, 2, 2}, 0, 0, 1, 1, 0));
    CSprite empty;
    EXPECT_FALSE(empty.PointCollision(0, {0, 0, 1, 1}, 0, 0, 1, 1, 0, 0, 0));
}

}  // namespace
