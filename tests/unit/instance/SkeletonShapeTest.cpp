// Instances whose collision shape is a skeleton (the stickman fixture's hit
// box, a 20 x 40 rectangle reaching x 42..62, y 30..70 for an instance at
// (50, 80)): the box follows the posed polygon, precise tests go to the
// polygon, instance pairs go to the skeleton tests, and a mask skeleton
// poses at frame 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Animation/SkeletonModel.h"
#include "Files/Animation/SkeletonPlayer.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Option/Options.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "InstanceTestEnv.h"
#include "Platform/MemoryManager.h"
#include "tests/support/InstanceWorld.h"
#include "tests/unit/animation/SkelFixture.h"

namespace {

class SkeletonShape : public InstanceTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Load(std::string("[object a]\n[object b]\n"))) << output;
        Sprite_Init();
        FrameTimer::SetFPS(30);
        skeletonIndex = Sprite_New();
        // The fixture's texts read into a model the sprite owns, as a
        // skeleton sprite of the game file colliding by skeleton.
        CSprite* skeleton = Sprite_Get(skeletonIndex);
        auto* model = new CSkeletonModel();
        std::string error, warnings;
        const std::string atlas = SkelReadText(SkelFixturePath() + ".atlas");
        const std::string json = SkelReadText(SkelFixturePath() + ".json");
        model->atlas = new Skel::Atlas();
        ASSERT_TRUE(Skel::ParseAtlas(atlas.data(), atlas.size(), *model->atlas, error)) << error;
        model->skeletonData = Skel::ReadSkeletonJson(json.data(), json.size(), *model->atlas, error, warnings);
        model->generation = 1000;
        skeleton->skeletonModel = model;
        ASSERT_TRUE(model->IsValid()) << error;
        skeleton->kind = SPRITE_SKELETON;
        skeleton->frameCount = INT32_MAX;
        skeleton->playbackSpeed = 30;
        skeleton->playbackSpeedType = 0;
        skeleton->collisionKind = COLLISION_SKELETON;
        plainIndex = Sprite_New();
        CSprite* plain = Sprite_Get(plainIndex);
        plain->width = plain->height = 16;
        plain->bbox = {0, 0, 15, 15};
        plain->frameCount = 1;
        plain->collisionKind = COLLISION_BBOX;
        world = new InstanceWorld(true);
        Collision_Reset();
    }
    void TearDown() override {
        delete world;
        Collision_Reset();
        Option_WholePixelCollisions = false;
        Sprite_Init();
        FrameTimer::SetFPS(0);
        InstanceTest::TearDown();
    }
    CInstance* Add(const char* object, int32_t sprite, float x, float y, float angle = 0) {
        CInstance* instance = world->AddInstance(nextId++, ObjectIndex(object));
        instance->SetSpriteIndex(sprite);
        instance->SetPosition(x, y);
        instance->SetImageAngle(angle);
        Collision_AddInstance(instance);
        return instance;
    }
    InstanceWorld* world = nullptr;
    int32_t skeletonIndex = -1, plainIndex = -1, nextId = 100001;
};

TEST_F(SkeletonShape, BoxIsThePosedPolygonsCover) {
    CInstance* a = Add("a", skeletonIndex, 50, 80);
    a->ComputeBoundingBox(true);
    EXPECT_FLOAT_EQ(a->i_bbox[0], 42);
    EXPECT_FLOAT_EQ(a->i_bbox[1], 30);
    EXPECT_FLOAT_EQ(a->i_bbox[2], 62);
    EXPECT_FLOAT_EQ(a->i_bbox[3], 70);
    EXPECT_NE(a->m_Instflags & INSTFLAG_PRECISE, 0u);
    EXPECT_TRUE(a->HasSkeletonCollision());
    // Moving re-poses: the box follows without anything else changing.
    a->SetPosition(60, 80);
    a->EnsureBoundingBox(true);
    EXPECT_FLOAT_EQ(a->i_bbox[0], 52);
    EXPECT_FLOAT_EQ(a->i_bbox[2], 72);
    // A skin without the hit box has no polygon: the box shrinks to the
    // position and the instance is no longer precise.
    a->GetSkeletonPlayer()->SetAttachment("hitbox", nullptr);
    a->SetPosition(61, 80);
    a->ComputeBoundingBox(true);
    EXPECT_FLOAT_EQ(a->i_bbox[0], 61);
    EXPECT_FLOAT_EQ(a->i_bbox[2], 61);
    EXPECT_EQ(a->m_Instflags & INSTFLAG_PRECISE, 0u);
}

// Turned 30 degrees about (50, 80) the box's corners go to (18.07, 40.70),
// (35.39, 30.70), (55.39, 65.34), (38.07, 75.34) (each corner's offset from
// the root turned counter-clockwise on screen), leaving empty corners in
// the instance's box that precise tests see and box tests do not.
TEST_F(SkeletonShape, PreciseTestsUseThePolygon) {
    CInstance* a = Add("a", skeletonIndex, 50, 80, 30);
    a->ComputeBoundingBox(true);
    EXPECT_NEAR(a->i_bbox[0], 18.07, 0.01);
    EXPECT_NEAR(a->i_bbox[1], 30.70, 0.01);
    EXPECT_NEAR(a->i_bbox[2], 55.39, 0.01);
    EXPECT_NEAR(a->i_bbox[3], 75.34, 0.01);
    const struct {
        const char* name;
        float x, y;
        bool precise, box;
    } points[] = {
        {"inside", 38, 55, true, true},
        {"empty top-right corner", 52, 40, false, true},
        {"empty bottom-left corner", 22, 70, false, true},
        {"outside the box", 60, 50, false, false},
    };
    for (const auto& p : points) {
        EXPECT_EQ(a->CollisionPoint(true, p.x, p.y), p.precise) << p.name;
        EXPECT_EQ(a->CollisionPoint(false, p.x, p.y), p.box) << p.name << " (box only)";
    }
    // A line through the empty corner only, and one across the polygon.
    EXPECT_FALSE(a->CollisionLine(true, 48, 34, 54, 44));
    EXPECT_TRUE(a->CollisionLine(true, 20, 55, 54, 55));
    // Rectangles: in the empty corner, across an edge, and wholly inside
    // the polygon (no containment test: no hit).
    EXPECT_FALSE(a->CollisionRectangle(true, 48, 34, 54, 42));
    EXPECT_TRUE(a->CollisionRectangle(true, 30, 50, 60, 56));
    EXPECT_FALSE(a->CollisionRectangle(true, 36, 54, 40, 58));
    // Ellipses: in the empty corner, and wholly inside the polygon.
    EXPECT_FALSE(a->CollisionEllipse(true, 48, 33, 55, 41));
    EXPECT_TRUE(a->CollisionEllipse(true, 33, 50, 43, 60));
}

TEST_F(SkeletonShape, InstancePairsGoToTheSkeletonTests) {
    CInstance* a = Add("a", skeletonIndex, 50, 80);
    const struct {
        const char* name;
        int32_t sprite;
        float x, y, angle;
        bool hit;
    } cases[] = {
        {"skeleton crossing", skeletonIndex, 60, 90, 0, true},
        {"skeleton turned across", skeletonIndex, 70, 60, 90, true},
        {"skeleton apart", skeletonIndex, 90, 80, 0, false},
        {"box sprite overlapping the box", plainIndex, 55, 60, 0, true},
        {"box sprite beside the box", plainIndex, 63, 60, 0, false},
    };
    for (const auto& c : cases) {
        CInstance* b = Add("b", c.sprite, c.x, c.y, c.angle);
        EXPECT_EQ(a->CollisionInstance(b, true), c.hit) << c.name;
        EXPECT_EQ(b->CollisionInstance(a, true), c.hit) << c.name << " (swapped)";
    }
}

// A precise sprite's mask meets the polygon only where its pixels lie in
// it: a 16-pixel sprite at (58, 40), its box overlapping the polygon's
// columns 58..62, solid only in its left column (room x 58: a hit) or only
// in its right one (room x 73: a miss).
TEST_F(SkeletonShape, PreciseSpritesMeetThePolygonByTheirPixels) {
    CSprite* plain = Sprite_Get(plainIndex);
    plain->collisionKind = COLLISION_PRECISE;
    const int32_t bytes = plain->MaskStride() * 16;
    plain->masks = static_cast<SpriteMask*>(MemoryManager::Alloc(sizeof(SpriteMask), __FILE__, __LINE__, true));
    plain->masks[0] = {bytes, static_cast<uint8_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true))};
    plain->maskCount = 1;
    plain->masksBuiltHere = true;
    CInstance* a = Add("a", skeletonIndex, 50, 80);
    for (const int column : {0, 15}) {
        std::vector<uint32_t> pixels(16 * 16, 0);
        for (int y = 0; y < 16; ++y) pixels[y * 16 + column] = 0xFF000000u;
        plain->BuildFrameMask(nullptr, plain->masks[0].bits, pixels.data(), static_cast<int64_t>(pixels.size()),
                              MASK_PRECISE, 0);
        CInstance* b = Add("b", plainIndex, 58, 40);
        EXPECT_EQ(a->CollisionInstance(b, true), column == 0) << "column " << column;
        EXPECT_EQ(b->CollisionInstance(a, true), column == 0) << "column " << column << " (swapped)";
        b->SetPosition(-1000, -1000);
    }
}

TEST_F(SkeletonShape, AMaskSkeletonPosesAtFrameZero) {
    CInstance* a = Add("a", plainIndex, 50, 80);
    a->SetMaskIndex(skeletonIndex);
    a->i_imageindex = 12;
    a->ComputeBoundingBox(true);
    EXPECT_FLOAT_EQ(a->i_bbox[0], 42);
    EXPECT_FLOAT_EQ(a->i_bbox[3], 70);
    EXPECT_TRUE(a->HasSkeletonCollision());
    EXPECT_EQ(a->GetSkeletonFrame(true), 0);
    EXPECT_NE(a->GetMaskSkeleton(), nullptr);
    EXPECT_TRUE(a->CollisionPoint(true, 52, 50));
    // Back to no mask: the mask's player goes, the sprite's box returns.
    a->SetMaskIndex(-1);
    EXPECT_EQ(a->GetMaskSkeleton(), nullptr);
    a->ComputeBoundingBox(true);
    EXPECT_FLOAT_EQ(a->i_bbox[0], 50);
    EXPECT_FLOAT_EQ(a->i_bbox[2], 66);
}

}  // namespace
