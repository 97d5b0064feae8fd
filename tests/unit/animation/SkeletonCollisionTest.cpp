// Skeleton collisions against shapely: the posed bounding polygon against
// ellipses and sprite masks scanned pixel by pixel, against another
// skeleton's outline (and not its interior), and the box a pose reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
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

// A square sprite of side `size` whose mask holds the pixels `solid` picks.
template <typename Solid>
std::unique_ptr<CSprite> SkelMaskSprite(int size, int xOrigin, int yOrigin, Solid solid) {
    auto sprite = std::make_unique<CSprite>();
    sprite->width = sprite->height = size;
    sprite->xOrigin = xOrigin;
    sprite->yOrigin = yOrigin;
    sprite->frameCount = 1;
    sprite->bbox = {0, 0, static_cast<float>(size - 1), static_cast<float>(size - 1)};
    std::vector<uint32_t> pixels;
    for (int v = 0; v < size; ++v)
        for (int u = 0; u < size; ++u) pixels.push_back(solid(u, v) ? 0xFF000000u : 0);
    const int32_t bytes = sprite->MaskStride() * size;
    sprite->masks = static_cast<SpriteMask*>(MemoryManager::Alloc(sizeof(SpriteMask), __FILE__, __LINE__, true));
    sprite->masks[0] = {bytes, static_cast<uint8_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true))};
    sprite->maskCount = 1;
    sprite->masksBuiltHere = true;
    sprite->BuildFrameMask(nullptr, sprite->masks[0].bits, pixels.data(), static_cast<int64_t>(pixels.size()),
                           MASK_PRECISE, 0);
    return sprite;
}

// The disc of radius r about pixel (cu, cv): a pixel is set when its centre
// lies in the disc.
std::unique_ptr<CSprite> SkelDiscSprite(int size, float cu, float cv, float r, int xOrigin, int yOrigin) {
    return SkelMaskSprite(size, xOrigin, yOrigin, [&](int u, int v) {
        return (u - cu) * (u - cu) + (v - cv) * (v - cv) <= r * r;
    });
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

// Masks whose only set pixels are one edge column or row: the scan must
// reach the first and last pixels of the mask's box, upright, mirrored
// either way and doubled. Each strip lands where the sprite's scale puts
// mask pixel k (room = position + scale * (k - origin), a doubled pixel two
// wide), either inside the upright hit box (x 42..62, y 30..70) or five
// pixels clear of it.
TEST_F(SkeletonCollision, MaskEdgesAreScannedToTheirLastPixel) {
    constexpr int kSize = 24, kOrigin = 12;
    struct Case {
        bool column;  // a column strip at u = k, else a row strip at v = k
        int k;
        float xScale, yScale;
        float target;  // the room x (column) or y (row) the strip starts at
    };
    std::vector<Case> cases;
    for (bool column : {true, false})
        for (int k : {0, kSize - 1})
            for (const auto& scale : {std::pair{1.f, 1.f}, {-1.f, 1.f}, {1.f, -1.f}, {2.f, 2.f}})
                for (float target : column ? std::vector<float>{52, 37} : std::vector<float>{50, 75})
                    cases.push_back({column, k, scale.first, scale.second, target});
    CSkeletonPlayer p(&model);
    p.ApplyPose(nullptr, nullptr, 0, 50, 80, 1, 1, 0);
    std::string input = SkelPolygonLine("poly", SkelOutline(p));
    struct Placed {
        float x, y;
    };
    std::vector<Placed> placed;
    // The room pixels mask pixels a..b cover along one axis.
    const auto span = [](float at, float scale, int a, int b, float& first, float& last) {
        const float e0 = at + scale * (a - kOrigin), e1 = at + scale * (b + 1 - kOrigin) - (scale > 0 ? 1 : -1);
        first = std::min(e0, e1), last = std::max(e0, e1);
    };
    for (const Case& c : cases) {
        // The strip's axis puts mask pixel k at the target; the other axis
        // centres the sprite on the box (x 52, y 50).
        const float along = c.target - (c.column ? c.xScale : c.yScale) * (c.k - kOrigin);
        const Placed at = c.column ? Placed{along, 50} : Placed{52, along};
        placed.push_back(at);
        float x0, x1, y0, y1;
        span(at.x, c.xScale, c.column ? c.k : 0, c.column ? c.k : kSize - 1, x0, x1);
        span(at.y, c.yScale, c.column ? 0 : c.k, c.column ? kSize - 1 : c.k, y0, y1);
        char line[96];
        std::snprintf(line, sizeof line, "pixels %f %f %f %f\n", x0, y0, x1, y1);
        input += line;
    }
    const std::vector<double> answer = ShapelyAnswers(input);
    ASSERT_EQ(answer.size(), cases.size());
    int hits = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        ASSERT_NE(answer[i], -1) << "case at an edge: " << i;
        auto sprite = SkelMaskSprite(kSize, kOrigin, kOrigin, [&](int u, int v) { return (c.column ? u : v) == c.k; });
        const float reach = 2 * kSize + 2;
        const SpriteRect box = {placed[i].x - reach, placed[i].y - reach, placed[i].x + reach, placed[i].y + reach};
        EXPECT_EQ(p.CollideSprite(sprite.get(), box, 0, {0, 50, 80, 1, 1, 0}, placed[i].x, placed[i].y, c.xScale, c.yScale,
                                  0),
                  answer[i] == 1)
            << (c.column ? "column " : "row ") << c.k << " scale " << c.xScale << "," << c.yScale << " at " << c.target;
        hits += answer[i] == 1;
    }
    EXPECT_EQ(hits, static_cast<int>(cases.size()) / 2);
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
