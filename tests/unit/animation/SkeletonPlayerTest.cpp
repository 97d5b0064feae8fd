// Skeleton players: frames turned into seconds at the sprite's playback
// speed, wraps forwards and backwards, jumps without a direction, an empty
// track 0 with the pose dirty, restarts without a mix, track frames at the
// game speed, and the model's path split and page-name checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Animation/SkelClipping.h"
#include "Files/Animation/SkeletonModel.h"
#include "Files/Animation/SkeletonPlayer.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite_Class.h"
#include "tests/unit/animation/SkelFixture.h"

namespace {

// The walk (1 s) plays at 30 frames per second from the sprite.
struct PlayerTest : testing::Test {
    void SetUp() override {
        sprite.playbackSpeed = 30;
        sprite.playbackSpeedType = 0;
        FrameTimer::SetFPS(60);
    }
    void TearDown() override { FrameTimer::SetFPS(0); }
    bool Pose(CSkeletonPlayer& p, float frame) { return p.ApplyPose(nullptr, &sprite, frame, 0, 0, 1, 1, 0); }
    static float Time(const CSkeletonPlayer& p, int track = 0) { return p.state()->Current(track)->trackTime; }

    FixtureModel model;
    CSprite sprite;
};

TEST_F(PlayerTest, StartsOnTheFirstAnimationWithTheDefaultSkin) {
    CSkeletonPlayer p(&model);
    EXPECT_EQ(p.GetTrackAnimationName(0), "walk");
    EXPECT_TRUE(p.IsTrackLooping(0));
    EXPECT_EQ(p.GetSkinName(), "default");
    EXPECT_FLOAT_EQ(p.GetTrackDurationFrames(&sprite, 0), 30);
    // No sprite: the game speed.
    EXPECT_FLOAT_EQ(p.GetTrackDurationFrames(nullptr, 0), 60);
    EXPECT_EQ(p.GetAnimationFrames("wave"), 120);
    EXPECT_FLOAT_EQ(p.GetAnimationDuration("wave"), 2);
    EXPECT_EQ(p.GetAnimationFrames("nope"), 0);
    EXPECT_EQ(p.GetTrackAnimationName(1), "");
    EXPECT_EQ(p.GetTrackAnimationName(-1), "");
}

TEST_F(PlayerTest, FramesBecomeSecondsForwardsBackwardsAndAcrossTheWrap) {
    struct Step {
        float frame;
        float expectedTime;  // the track time after posing, in frames of 1/30 s
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // 28 -> 2 forwards wraps: +4 frames, not -26.
        {"forward wrap", {{10, 10}, {20, 20}, {28, 28}, {2, 32}}},
        // After moving backwards, 2 -> 28 wraps backwards: -4 frames.
        // (0 -> 28 is a jump: no direction yet.)
        {"backward wrap", {{28, 28}, {20, 20}, {10, 10}, {2, 2}, {28, 30 - 2}}},
        // After moving forwards, a step back is read as a wrap forwards.
        {"forwards then back", {{10, 10}, {20, 20}, {10, 40}}},
        // A jump of half the length or more has no direction and moves by
        // the plain difference, so the next backward step is plain too.
        {"jump", {{20, 20}, {5, 5}, {3, 3}}},
        {"jump of exactly half", {{15, 15}, {14, 14}}},
    };
    for (const Case& c : cases) {
        CSkeletonPlayer p(&model);
        Pose(p, 0);
        for (const Step& s : c.steps) {
            EXPECT_TRUE(Pose(p, s.frame)) << c.what << " to " << s.frame;
            EXPECT_NEAR(Time(p), s.expectedTime / 30.0f, 1e-5) << c.what << " to " << s.frame;
        }
    }
}

TEST_F(PlayerTest, AnUnchangedPoseDoesNotUpdateUnlessDirty) {
    CSkeletonPlayer p(&model);
    Pose(p, 0);
    EXPECT_TRUE(Pose(p, 6));
    // Within the epsilon and nothing else changed: no update.
    EXPECT_FALSE(Pose(p, 6.000001f));
    EXPECT_NEAR(Time(p), 6 / 30.0f, 1e-6);
    // A moved root is a change without time passing.
    EXPECT_TRUE(p.ApplyPose(nullptr, &sprite, 6, 5, 0, 1, 1, 0));
    EXPECT_NEAR(Time(p), 6 / 30.0f, 1e-6);
    // Set frames count at the game speed truncated (60): frame 30 is 0.5 s.
    p.SetTrackFrame(0, 30);
    EXPECT_FLOAT_EQ(Time(p), 0.5f);
    EXPECT_FLOAT_EQ(p.GetTrackFrame(0), 30);
    EXPECT_TRUE(p.ApplyPose(nullptr, &sprite, 6, 5, 0, 1, 1, 0));
    EXPECT_FLOAT_EQ(Time(p), 0.5f);
    // Frames past the track wrap into it.
    p.SetTrackFrame(0, 70);
    EXPECT_NEAR(p.GetTrackFrame(0), 10, 1e-4);
}

TEST_F(PlayerTest, AnEmptyTrackZeroWithTheDirtyPoseAdvancesOneSecond) {
    CSkeletonPlayer p(&model);
    ASSERT_FALSE(p.SetTrackAnimation("wave", 1, true, nullptr));  // other tracks never restart
    p.ClearTrack(0, false, 0);
    p.SetTrackFrame(1, 0);  // dirty
    EXPECT_TRUE(Pose(p, 3));
    EXPECT_FLOAT_EQ(Time(p, 1), 1.0f);
}

TEST_F(PlayerTest, ASecondAnimationWithoutAMixRestartsAtFrameZero) {
    CSkeletonPlayer p(&model);
    Pose(p, 0);
    Pose(p, 10);
    EXPECT_FALSE(p.SetAnimation("wave", true, nullptr));
    EXPECT_EQ(p.GetTrackAnimationName(0), "wave");
    EXPECT_EQ(p.state()->Current(0)->mixingFrom, nullptr);
    EXPECT_FLOAT_EQ(Time(p), 0);
    // With a mix recorded, the walk mixes in and the call says so.
    p.SetMix("wave", "walk", 0.25f);
    EXPECT_TRUE(p.SetAnimation("walk", true, nullptr));
    ASSERT_NE(p.state()->Current(0)->mixingFrom, nullptr);
    EXPECT_FLOAT_EQ(p.state()->Current(0)->mixDuration, 0.25f);
    EXPECT_FALSE(p.SetAnimation("nope", true, nullptr));
    EXPECT_EQ(p.GetTrackAnimationName(0), "walk");
}

TEST_F(PlayerTest, SkinsByNameResetTheSlots) {
    CSkeletonPlayer p(&model);
    p.SetSkinByName("red");
    EXPECT_EQ(p.GetSkinName(), "red");
    EXPECT_EQ(p.skeleton()->slots[0].attachment->kind, Skel::ATTACH_MESH);
    p.SetSkinByName("missing");
    EXPECT_EQ(p.GetSkinName(), "red");
    p.SetSkinByName(nullptr);
    EXPECT_EQ(p.GetSkinName(), "default");
    EXPECT_EQ(p.skeleton()->slots[0].attachment->kind, Skel::ATTACH_REGION);
}

TEST(SkeletonModelPaths, SplitKeepsDotsInDirectories) {
    struct Case {
        const char* path;
        const char* directory;
        const char* base;
    };
    const Case cases[] = {
        {"/games/v1.2/hero.json", "/games/v1.2/", "hero"},
        {"/games/v1.2/hero", "/games/v1.2/", "hero"},
        {"C:\\art.d\\hero.skel.json", "C:\\art.d\\", "hero.skel"},
        {"hero.json", "", "hero"},
    };
    for (const Case& c : cases) {
        std::string directory, base;
        Skeleton_SplitPath(c.path, directory, base);
        EXPECT_EQ(directory, c.directory) << c.path;
        EXPECT_EQ(base, c.base) << c.path;
    }
}

TEST(SkeletonModelPaths, PageNamesStayInsideTheAtlasDirectory) {
    struct Case {
        std::string name;
        bool allowed;
    };
    const Case cases[] = {
        {"page.png", true},          {"pages/page.png", true},     {"..page.png", true},
        {"../page.png", false},      {"pages/../../x.png", false}, {"..", false},
        {"/etc/passwd", false},      {"\\\\server\\x", false},     {"C:page.png", false},
        {"", false},                 {std::string(256, 'a'), false}, {std::string(255, 'a'), true},
        {"pages\\..\\x.png", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Skeleton_PageNameAllowed(c.name), c.allowed) << c.name;
}

TEST(SkeletonModelPaths, AMissingAtlasFailsTheLoad) {
    CSkeletonModel model;
    const std::string path = std::string(QX_SOURCE_DIR) + "/tests/unit/animation/fixture/nothing.json";
    EXPECT_FALSE(model.LoadFromFile(path.c_str()));
    EXPECT_FALSE(model.IsValid());
    EXPECT_EQ(model.GetAtlasPageTexture(0), -1);
    EXPECT_EQ(model.GetNumAtlasPages(), 0);
}

}  // namespace

namespace {

TEST_F(PlayerTest, BoundsRotateWithTheAngleAndAgreeWithShapely) {
    CSkeletonPlayer p(&model);
    // Setup pose of the walk's first frame, turned 30 degrees about (50, 80).
    p.ApplyPose(nullptr, &sprite, 0, 50, 80, 1, 1, 30);
    ASSERT_EQ(p.GetNumBounds(), 1);
    std::string name;
    std::vector<float> points;
    ASSERT_TRUE(p.GetBounds(0, name, points));
    EXPECT_EQ(name, "box");
    ASSERT_EQ(points.size(), 8u);
    EXPECT_FALSE(p.GetBounds(1, name, points));
    ASSERT_TRUE(p.GetBounds(0, name, points));
    // Unrotated, the box spans x 42..62 and y 30..70 (the body bone, at
    // (52, 70), turned up the screen); turning by -30 degrees on screen
    // about the root moves the corner (62, 30) to the one below.
    const double t = 30 * 3.14159265358979 / 180, dx = 62 - 50, dy = 30 - 80;
    const double rx = 50 + std::cos(t) * dx + std::sin(t) * dy, ry = 80 - std::sin(t) * dx + std::cos(t) * dy;
    bool seen = false;
    for (size_t i = 0; i < 8; i += 2) seen |= std::fabs(points[i] - rx) < 1e-3 && std::fabs(points[i + 1] - ry) < 1e-3;
    EXPECT_TRUE(seen) << "corner (" << rx << ", " << ry << ") missing";
    float box[4];
    ASSERT_TRUE(p.GetMinMax(box[0], box[1], box[2], box[3]));

    std::string input = "poly";
    for (float v : points) input += " " + std::to_string(v);
    input += "\n";
    struct Query {
        char kind;
        float v[4];
    };
    std::vector<Query> queries;
    // A grid over the box and beyond, line pieces across and beside it, and
    // rectangles around, across and wholly inside it.
    for (float y = box[1] - 4; y <= box[3] + 4; y += 3.7f)
        for (float x = box[0] - 4; x <= box[2] + 4; x += 3.3f) queries.push_back({'p', {x, y, 0, 0}});
    const float cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
    queries.push_back({'l', {box[0] - 10, cy, box[2] + 10, cy}});
    queries.push_back({'l', {cx - 1, cy - 1, cx + 1, cy + 1}});
    queries.push_back({'l', {box[0] - 10, box[1] - 10, box[0] - 5, box[3] + 10}});
    queries.push_back({'r', {box[0] - 5, box[1] - 5, box[2] + 5, box[3] + 5}});
    queries.push_back({'r', {cx - 1, cy - 1, cx + 1, cy + 1}});
    queries.push_back({'r', {box[2] + 1, box[1], box[2] + 9, box[3]}});
    for (const Query& q : queries) {
        char line[128];
        if (q.kind == 'p') std::snprintf(line, sizeof line, "point %.6f %.6f\n", q.v[0], q.v[1]);
        else std::snprintf(line, sizeof line, "%s %.6f %.6f %.6f %.6f\n", q.kind == 'l' ? "line" : "rect", q.v[0], q.v[1], q.v[2], q.v[3]);
        input += line;
    }
    const std::vector<double> expected = ShapelyAnswers(input);
    ASSERT_EQ(expected.size(), queries.size());
    int inside = 0;
    for (size_t i = 0; i < queries.size(); ++i) {
        const Query& q = queries[i];
        const bool got = q.kind == 'p'   ? p.BoundsContain(q.v[0], q.v[1])
                         : q.kind == 'l' ? p.BoundsIntersect(q.v[0], q.v[1], q.v[2], q.v[3])
                                         : p.BoundsIntersectRect(q.v[0], q.v[1], q.v[2], q.v[3]);
        EXPECT_EQ(got, expected[i] == 1) << q.kind << " " << q.v[0] << " " << q.v[1] << " " << q.v[2] << " " << q.v[3];
        inside += q.kind == 'p' && got;
    }
    EXPECT_GT(inside, 10);  // the grid reaches inside
}

// Triangles clipped by convex polygons of either winding keep exactly the
// area shapely finds the two shapes share, stay inside the clip, and carry
// texture coordinates that follow the position as the triangles' do.
TEST(SkelClipping, ClippedAreaMatchesShapely) {
    // A 40 x 20 quad as two triangles; u = x / 40, v = y / 20.
    const float quad[8] = {0, 0, 40, 0, 40, 20, 0, 20};
    const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const uint16_t triangles[6] = {0, 1, 2, 2, 3, 0};
    const std::vector<std::vector<float>> clips = {
        {-50, -5, 50, -5, 0, 90},         // the fixture's clip, counter-clockwise on screen
        {0, 90, 50, -5, -50, -5},         // the same turned round
        {10, -10, 30, -10, 30, 30, 10, 30},  // a band across the middle
        {100, 100, 120, 100, 110, 120},   // nowhere near
        {-100, -100, 100, -100, 100, 100, -100, 100},  // all around
    };
    std::string input = "poly 0 0 40 0 40 20 0 20\n";
    for (const auto& c : clips) {
        input += "poly";
        for (float v : c) input += " " + std::to_string(v);
        input += "\n";
    }
    for (size_t i = 0; i < clips.size(); ++i) input += "area 0 " + std::to_string(i + 1) + "\n";
    const std::vector<double> expected = ShapelyAnswers(input);
    ASSERT_EQ(expected.size(), clips.size());
    Skel::Clipper clipper;
    for (size_t i = 0; i < clips.size(); ++i) {
        clipper.Start(clips[i], -1);
        ASSERT_TRUE(clipper.IsClipping());
        clipper.ClipTriangles(quad, uvs, triangles, 6);
        const std::vector<float>& v = clipper.clippedVertices;
        const std::vector<float>& t = clipper.clippedUVs;
        const std::vector<uint16_t>& tri = clipper.clippedTriangles;
        double area = 0;
        for (size_t k = 0; k + 2 < tri.size(); k += 3) {
            const float* a = &v[tri[k] * 2];
            const float* b = &v[tri[k + 1] * 2];
            const float* c = &v[tri[k + 2] * 2];
            area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
        }
        EXPECT_NEAR(area, expected[i], 1e-3) << "clip " << i;
        for (size_t k = 0; k + 1 < v.size(); k += 2) {
            EXPECT_NEAR(t[k], v[k] / 40, 1e-5) << "clip " << i;
            EXPECT_NEAR(t[k + 1], v[k + 1] / 20, 1e-5) << "clip " << i;
        }
        clipper.EndSlot(3);
        EXPECT_TRUE(clipper.IsClipping());
        clipper.End();
        EXPECT_FALSE(clipper.IsClipping());
    }
    // Ending at the end slot.
    clipper.Start(clips[0], 3);
    clipper.EndSlot(2);
    EXPECT_TRUE(clipper.IsClipping());
    clipper.EndSlot(3);
    EXPECT_FALSE(clipper.IsClipping());
}

}  // namespace
