// Skeleton collisions against shapely: the posed bounding polygon against
// ellipses and sprite masks scanned pixel by pixel, against another
// skeleton's outline (and not its interior), and the box a pose reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Files/Animation/SkeletonPlayer.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Platform/MemoryManager.h"
#include "tests/unit/animation/SkelFixture.h"

namespace {

std::string SkelPolygonLine(const char* kind, const std::vector<float>& points) {
    std::string line = kind;
    for (float v : points) line += " " + std::to_string(v);
    return line + "\n";
}

std::vector<float> SkelOutline(CSkeletonPlayer& p) {
    std::string name;
    std::vector<float> points;
    EXPECT_TRUE(p.GetBounds(0, name, points));
    return points;
}

// A square sprite of side `size` whose mask is the disc of radius r about
// pixel (cu, cv): a pixel is set when its centre lies in the disc.
std::unique_ptr<CSprite> SkelDiscSprite(int size, float cu, float cv, float r, int xOrigin, int yOrigin) {
    auto sprite = std::make_unique<CSprite>();
    sprite->width = sprite->height = size;
    sprite->xOrigin = xOrigin;
    sprite->yOrigin = yOrigin;
    sprite->frameCount = 1;
    sprite->bbox = {0, 0, static_cast<float>(size - 1), static_cast<float>(size - 1)};
    std::vector<uint32_t> pixels;
    for (int v = 0; v < size; ++v)
        for (int u = 0; u < size; ++u) pixels.push_back((u - cu) * (u - cu) + (v - cv) * (v - cv) <= r * r ? 0xFF000000u : 0);
    const int32_t bytes = sprite->MaskStride() * size;
    sprite->masks = static_cast<SpriteMask*>(MemoryManager::Alloc(sizeof(SpriteMask), __FILE__, __LINE__, true));
    sprite->masks[0] = {bytes, static_cast<uint8_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true))};
    sprite->maskCount = 1;
    sprite->masksBuiltHere = true;
    sprite->BuildFrameMask(nullptr, sprite->masks[0].bits, pixels.data(), static_cast<int64_t>(pixels.size()),
                           MASK_PRECISE, 0);
    return sprite;
}

struct SkeletonCollision : testing::Test {
    void SetUp() override { FrameTimer::SetFPS(30); }
    void TearDown() override { FrameTimer::SetFPS(0); }
    FixtureModel model;
};

// The setup pose at (50, 80) puts the hit box over x 42..62, y 30..70;
// turned by 30 degrees it leans. Ellipses in, across, beside and in the
// corner the turn leaves empty are decided by the polygon, not the box.
TEST_F(SkeletonCollision, EllipsesAgreeWithShapelyPlainAndTurned) {
    struct Case {
        float angle, l, t, r, b;
    };
    const Case cases[] = {
        {0, 45, 40, 55, 60},  {0, 20, 40, 40, 50},  {0, 55, 20, 75, 35}, {0, 64, 40, 80, 60},
        {0, 10, 10, 100, 90}, {0, 30, 72, 38, 80},  {30, 45, 40, 55, 60}, {30, 38, 22, 46, 30},
        {30, 62, 62, 70, 72}, {30, 20, 60, 36, 78}, {30, 58, 24, 72, 36}, {30, 48, 32, 56, 40},
    };
    std::vector<int> expected;
    for (const Case& c : cases) {
        CSkeletonPlayer p(&model);
        p.ApplyPose(nullptr, nullptr, 0, 50, 80, 1, 1, c.angle);
        char line[96];
        std::snprintf(line, sizeof line, "ellipse %f %f %f %f\n", c.l, c.t, c.r, c.b);
        const std::vector<double> answer = ShapelyAnswers(SkelPolygonLine("poly", SkelOutline(p)) + line);
        ASSERT_EQ(answer.size(), 1u);
        ASSERT_NE(answer[0], -1) << "case at an edge: " << line;
        EXPECT_EQ(p.CollideEllipse({c.l, c.t, c.r, c.b}, {0, 50, 80, 1, 1, c.angle}), answer[0] == 1) << line;
        expected.push_back(static_cast<int>(answer[0]));
    }
    // Both answers occur in both modes.
    EXPECT_NE(std::count(expected.begin(), expected.begin() + 6, 1), 0);
    EXPECT_NE(std::count(expected.begin(), expected.begin() + 6, 0), 0);
    EXPECT_NE(std::count(expected.begin() + 6, expected.end(), 1), 0);
    EXPECT_NE(std::count(expected.begin() + 6, expected.end(), 0), 0);
}

// A 24-pixel sprite with a disc of radius 6 off its centre, placed about
// the turned hit box, upright and turned 90 degrees. Where the disc lands
// in the room follows from turning counter-clockwise on screen.
TEST_F(SkeletonCollision, SpriteMasksAgreeWithShapely) {
    const float cu = 8, cv = 14, radius = 6;
    const int xo = 12, yo = 12;
    auto sprite = SkelDiscSprite(24, cu, cv, radius, xo, yo);
    struct Case {
        float x, y, angle;
    };
    const Case cases[] = {{50, 50, 0}, {30, 40, 0}, {75, 50, 0}, {64, 30, 0}, {36, 72, 0},
                          {50, 50, 90}, {33, 40, 90}, {70, 66, 90}, {52, 24, 90}};
    CSkeletonPlayer p(&model);
    p.ApplyPose(nullptr, nullptr, 0, 50, 80, 1, 1, 30);
    const std::string polygon = SkelPolygonLine("poly", SkelOutline(p));
    int hits = 0, misses = 0;
    for (const Case& c : cases) {
        const double t = c.angle * 3.14159265358979 / 180, du = cu - xo, dv = cv - yo;
        const double dx = std::cos(t) * du + std::sin(t) * dv, dy = -std::sin(t) * du + std::cos(t) * dv;
        char line[96];
        std::snprintf(line, sizeof line, "disc %f %f %f\n", c.x + dx, c.y + dy, radius);
        const std::vector<double> answer = ShapelyAnswers(polygon + line);
        ASSERT_EQ(answer.size(), 1u);
        ASSERT_NE(answer[0], -1) << "case at an edge: " << line;
        // The sprite's room box: its 24 pixels about the origin, turned.
        const SpriteRect box = {c.x - 17, c.y - 17, c.x + 17, c.y + 17};
        EXPECT_EQ(p.CollideSprite(sprite.get(), box, 0, {0, 50, 80, 1, 1, 30}, c.x, c.y, 1, 1, c.angle), answer[0] == 1)
            << line;
        (answer[0] == 1 ? hits : misses)++;
    }
    EXPECT_GT(hits, 1);
    EXPECT_GT(misses, 1);
    // No frames, no sprite: nothing.
    sprite->frameCount = 0;
    EXPECT_FALSE(p.CollideSprite(sprite.get(), {0, 0, 100, 100}, 0, {0, 50, 80, 1, 1, 30}, 50, 50, 1, 1, 0));
    EXPECT_FALSE(p.CollideSprite(nullptr, {0, 0, 100, 100}, 0, {0, 50, 80, 1, 1, 30}, 50, 50, 1, 1, 0));
}

// Two skeletons collide where their outlines cross; one whose polygon lies
// wholly inside the other's (shapely says so) crosses nothing and misses.
TEST_F(SkeletonCollision, SkeletonsMeetOnlyWhereOutlinesCross) {
    struct Case {
        const char* name;
        float x, y, xScale, yScale, angle;
        bool inside;
    };
    const Case cases[] = {
        {"overlapping", 60, 90, 1, 1, 0, false},  {"apart", 120, 80, 1, 1, 0, false},
        {"crossed", 50, 80, 1, 1, 90, false},     {"shrunk inside", 52, 60, 0.3f, 0.3f, 0, true},
        {"touching corner", 70, 40, 1, 1, 0, false},
    };
    CSkeletonPlayer a(&model);
    a.ApplyPose(nullptr, nullptr, 0, 50, 80, 1, 1, 0);
    const std::string outlineA = SkelPolygonLine("poly", SkelOutline(a));
    for (const Case& c : cases) {
        CSkeletonPlayer b(&model);
        const SkeletonPose pose = {0, c.x, c.y, c.xScale, c.yScale, c.angle};
        b.ApplyPose(nullptr, nullptr, 0, c.x, c.y, c.xScale, c.yScale, c.angle);
        const std::vector<float> outlineB = SkelOutline(b);
        const std::vector<double> answer =
            ShapelyAnswers(outlineA + SkelPolygonLine("edges", outlineB) + SkelPolygonLine("within", outlineB));
        ASSERT_EQ(answer.size(), 2u) << c.name;
        EXPECT_EQ(answer[1] == 1, c.inside) << c.name << ": the case is not what it says";
        EXPECT_EQ(a.CollideSkeleton(b, {0, 50, 80, 1, 1, 0}, pose), answer[0] == 1) << c.name;
        EXPECT_EQ(b.CollideSkeleton(a, pose, {0, 50, 80, 1, 1, 0}), answer[0] == 1) << c.name << " (swapped)";
    }
}

// The box of a pose is the turned polygon's cover; a skin without a bounding
// box reports none and every test misses.
TEST_F(SkeletonCollision, BoundingBoxFollowsThePoseAndNoPolygonMeansNoHit) {
    CSkeletonPlayer p(&model);
    float box[4];
    ASSERT_TRUE(p.GetBoundingBox(box, {0, 50, 80, 1, 1, 0}));
    EXPECT_FLOAT_EQ(box[0], 42);
    EXPECT_FLOAT_EQ(box[1], 30);
    EXPECT_FLOAT_EQ(box[2], 62);
    EXPECT_FLOAT_EQ(box[3], 70);
    // Turned 90 degrees counter-clockwise on screen about the root (50, 80),
    // a point right of the root goes above it: (x, y) -> (50 + (y - 80),
    // 80 - (x - 50)).
    ASSERT_TRUE(p.GetBoundingBox(box, {0, 50, 80, 1, 1, 90}));
    EXPECT_NEAR(box[0], 50 + (30 - 80), 1e-3);
    EXPECT_NEAR(box[1], 80 - (62 - 50), 1e-3);
    EXPECT_NEAR(box[2], 50 + (70 - 80), 1e-3);
    EXPECT_NEAR(box[3], 80 - (42 - 50), 1e-3);
    EXPECT_TRUE(p.CollidePoint({0, 50, 80, 1, 1, 0}, 52, 50));
    EXPECT_TRUE(p.CollideLine({0, 50, 80, 1, 1, 0}, 0, 50, 100, 50));
    p.SetAttachment("hitbox", nullptr);
    EXPECT_FALSE(p.GetBoundingBox(box, {1, 50, 80, 1, 1, 0}));
    EXPECT_FALSE(p.CollidePoint({1, 50, 80, 1, 1, 0}, 52, 50));
    EXPECT_FALSE(p.CollideLine({1, 50, 80, 1, 1, 0}, 0, 50, 100, 50));
    EXPECT_FALSE(p.CollideEllipse({0, 0, 100, 100}, {1, 50, 80, 1, 1, 0}));
}

}  // namespace
