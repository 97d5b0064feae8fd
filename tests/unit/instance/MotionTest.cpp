// Motion and bounding boxes: the two coupled forms of the motion with their
// snapping, friction and gravity, and boxes from sprite records under
// scale, angle and the whole-pixel mode.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Files/Code/RuntimeError.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Option/Options.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "tests/support/InstanceWorld.h"

namespace {

// Drives one instance, id 100001 of object 0, through its motion and box methods and compares the
// fields they leave behind. Some tests write the i_ fields directly to set up a state, because the
// setters would already keep the two motion forms in step. Sprite table, collision index and the
// whole-pixel option are global state, so each test starts from a reset table and index and leaves
// the option off.
class Motion : public ::testing::Test {
protected:
    void SetUp() override {
        Sprite_Init();
        Collision_Reset();
        world.AddObject(0, "mover");
        world.Link();
        i = world.AddInstance(100001, 0);
    }
    void TearDown() override {
        Option_WholePixelCollisions = false;
        Sprite_Init();
    }
    InstanceWorld world;
    CInstance* i = nullptr;
};

TEST_F(Motion, ComponentsGiveDirectionAndSpeed) {
    struct Case {
        float direction0, h, v;
        float direction, speed;
    };
    // The vertical axis points down, so the direction follows atan2(-v, h): h 3 and v -4 give
    // atan2(4, 3) = 53.13 degrees and a speed of sqrt(9 + 16) = 5.
    const Case cases[] = {
        {45, 0, 3, 270, 3},       // straight down
        {45, 0, -2, 90, 2},       // straight up
        {45, 0, 0, 45, 0},        // no motion keeps the direction
        {0, -4, 0, 180, 4},       // left
        {0, 3, -4, 53.130104f, 5},
        {0, 1, 1, 315, 1.4142135f},
        {0, 2.00004f, 0, 0, 2},   // within 0.0001 of 2: snapped
        {0, 2.0002f, 0, 0, 2.0002f},
        {0, 1, 0.000001f, 0, 1},  // just under 360: snapped to 360, which is 0
        {400, 0, 0, 40, 0},       // a kept direction past 360 wraps
    };
    for (const Case& c : cases) {
        // Writing the fields raw leaves direction and speed stale, so UpdateDirectionSpeed alone
        // has to derive them.
        i->i_direction = c.direction0;
        i->i_hspeed = c.h;
        i->i_vspeed = c.v;
        i->UpdateDirectionSpeed();
        EXPECT_FLOAT_EQ(i->i_direction, c.direction) << c.h << "," << c.v;
        EXPECT_FLOAT_EQ(i->i_speed, c.speed) << c.h << "," << c.v;
    }
}

TEST_F(Motion, DirectionAndSpeedGiveComponents) {
    struct Case {
        float direction, speed;
        float storedDirection, h, v;
    };
    const Case cases[] = {
        {90, 5, 90, 0, -5},       // cos is about -2.2e-7: snapped to 0
        {-90, 5, 270, 0, 5},      // negative directions wrap
        {450, 2, 90, 0, -2},
        {180, 3, 180, -3, 0},
        {30, 2, 30, 1.7320508f, -1},
    };
    for (const Case& c : cases) {
        // The raw speed is not yet reflected in the components; SetDirection must wrap the angle
        // and derive both. For 30 degrees at speed 2 that is h = 2 * cos 30 = 1.732 and v = -2 *
        // sin 30 = -1.
        i->i_speed = c.speed;
        i->SetDirection(c.direction);
        EXPECT_FLOAT_EQ(i->i_direction, c.storedDirection) << c.direction;
        EXPECT_FLOAT_EQ(i->i_hspeed, c.h) << c.direction;
        EXPECT_FLOAT_EQ(i->i_vspeed, c.v) << c.direction;
        // Negative zero compares equal to zero, so the check above cannot tell them apart and the
        // sign bit is tested separately. Only the 180 degree row gets here.
        if (c.v == 0) {
            EXPECT_FALSE(std::signbit(i->i_vspeed)) << "a snapped zero is a plain zero";
        }
    }
}

TEST_F(Motion, FrictionStopsAtZeroAndGravityPulls) {
    i->SetDirection(0);
    i->SetSpeed(0.3f);
    // Taking 0.5 from a speed of 0.3 would give -0.2 and reverse the motion, so the speed has to
    // stop at 0. This friction stays in force for the next two blocks.
    i->i_friction = 0.5f;
    i->ApplyFrictionGravity();
    EXPECT_EQ(i->i_speed, 0);
    EXPECT_EQ(i->i_hspeed, 0);
    EXPECT_EQ(i->i_vspeed, 0);

    i->i_direction = 90;
    i->ApplyFrictionGravity();
    EXPECT_EQ(i->i_direction, 90) << "friction on speed 0 does nothing";

    i->SetSpeed(-2);
    i->ApplyFrictionGravity();
    EXPECT_FLOAT_EQ(i->i_speed, -1.5f) << "a negative speed shrinks towards 0 too";

    i->i_friction = -1;
    i->SetSpeed(1);
    i->ApplyFrictionGravity();
    EXPECT_FLOAT_EQ(i->i_speed, 2) << "negative friction accelerates";

    i->i_friction = 0;
    // Starting from rest leaves gravity as the only source of motion: three steps of 0.5 straight
    // down add up to v = 1.5. The direction must also move from the earlier 90 to 270.
    i->SetSpeed(0);
    i->i_gravity = 0.5f;
    i->i_gravitydir = 270;
    for (int step = 0; step < 3; ++step) i->ApplyFrictionGravity();
    EXPECT_FLOAT_EQ(i->i_vspeed, 1.5f);
    EXPECT_NEAR(i->i_hspeed, 0, 1e-7) << "gravity adds its components unsnapped";
    EXPECT_EQ(i->i_direction, 270);
    EXPECT_FLOAT_EQ(i->i_speed, 1.5f);
}

TEST_F(Motion, AddMotionAddsAPush) {
    i->AddMotion(0, 2);
    // The second push joins the first instead of replacing it: (2, 0) plus (0, -2) is (2, -2),
    // which points to 45 degrees.
    i->AddMotion(90, 2);
    EXPECT_FLOAT_EQ(i->i_hspeed, 2);
    EXPECT_FLOAT_EQ(i->i_vspeed, -2);
    EXPECT_FLOAT_EQ(i->i_direction, 45);
}

TEST_F(Motion, UnchangedValuesDoNotMarkTheBox) {
    // Computing the box first lowers the dirty flag. The calls that follow pass the values the
    // instance already has, so they rely on a new instance having scale 1, angle 0 and no speed.
    i->ComputeBoundingBox(false);
    i->SetPosition(i->i_x, i->i_y);
    i->SetImageXScale(1);
    i->SetImageAngle(0);
    i->SetHSpeed(0);
    i->SetSpeed(0);
    EXPECT_FALSE(i->m_Instflags & INSTFLAG_BBOX_DIRTY);
    i->SetPosition(1, 0);
    EXPECT_TRUE(i->m_Instflags & INSTFLAG_BBOX_DIRTY);
}

TEST_F(Motion, NaNAngleIsReported) {
    ErrorRaised = false;
    bool savedSuppress = SuppressErrors;
    // With errors suppressed the report returns to the setter, so the test can look at what is
    // stored afterwards. The old setting is put back because the flag is global.
    SuppressErrors = true;
    i->SetImageAngle(NAN);
    SuppressErrors = savedSuppress;
    EXPECT_TRUE(ErrorRaised);
    EXPECT_TRUE(std::isnan(i->i_imageangle)) << "where the report returns the NaN is kept";
}

int32_t SixteenSquare(int32_t collisionKind = COLLISION_BBOX, int32_t frames = 1) {
    int32_t index = Sprite_New();
    CSprite* s = Sprite_Get(index);
    s->width = s->height = 16;
    s->xOrigin = s->yOrigin = 8;
    // The box names its last pixels inclusively, so the far edge is 15 + 1 = 16. With the origin
    // at 8 and the instance at 100, the unscaled box runs from 100 - 8 = 92 to 100 + 16 - 8 = 108.
    s->bbox = {0, 0, 15, 15};
    s->frameCount = frames;
    s->collisionKind = collisionKind;
    return index;
}

TEST_F(Motion, BoxesFollowScaleAngleAndWholePixels) {
    struct Case {
        bool whole;
        float xscale, yscale, angle;
        float left, top, right, bottom;
    };
    // In whole-pixel mode right and bottom name the last pixel, 107, instead of its far edge, 108.
    // At 45 degrees the half side of 8 becomes 8 * sqrt(2) = 11.3137 on both axes.
    const Case cases[] = {
        {false, 1, 1, 0, 92, 92, 108, 108},
        {true, 1, 1, 0, 92, 92, 107, 107},
        {false, -1, 1, 0, 92, 92, 108, 108},   // swapped back
        {false, 2, 0.5f, 0, 84, 96, 116, 104},
        {false, 1, 1, 90, 92, 92, 108, 108},
        {true, 1, 1, 90, 92, 92, 107, 107},
        {false, 1, 1, 45, 88.686295f, 88.686295f, 111.313705f, 111.313705f},
    };
    i->SetSpriteIndex(SixteenSquare());
    i->SetPosition(100, 100);
    for (const Case& c : cases) {
        Option_WholePixelCollisions = c.whole;
        i->SetImageXScale(c.xscale);
        i->SetImageYScale(c.yscale);
        i->SetImageAngle(c.angle);
        // The first two rows differ only in the option, which no setter sees, so this call must
        // compute the box even when nothing has marked it.
        i->ComputeBoundingBox(false);
        EXPECT_NEAR(i->i_bbox[0], c.left, 1e-3) << c.xscale << " " << c.angle << " " << c.whole;
        EXPECT_NEAR(i->i_bbox[1], c.top, 1e-3) << c.xscale << " " << c.angle << " " << c.whole;
        EXPECT_NEAR(i->i_bbox[2], c.right, 1e-3) << c.xscale << " " << c.angle << " " << c.whole;
        EXPECT_NEAR(i->i_bbox[3], c.bottom, 1e-3) << c.xscale << " " << c.angle << " " << c.whole;
    }
}

// Without slicing to do, the sprite's scaled box (right and bottom on the
// far edges of the last pixel) must give the same instance box as the
// sprite's own bounding box does.
TEST_F(Motion, NineSliceBoxesMatchThePlainBoxUnsliced) {
    // Both sprites have the same geometry and differ only in the enabled slice data, so a
    // difference between the boxes comes from the nine-slice path.
    const int32_t plain = SixteenSquare();
    const int32_t sliced = SixteenSquare();
    auto* slice = new CNineSliceData();
    slice->enabled = true;
    Sprite_Get(sliced)->SetNineSlice(slice);
    struct Case {
        float xscale, yscale, angle;
    };
    const Case cases[] = {{1, 1, 0}, {-2, 0.5f, 0}, {1, -1, 90}, {2, 1, 30}};
    i->SetPosition(100, 100);
    for (const Case& c : cases) {
        i->SetImageXScale(c.xscale);
        i->SetImageYScale(c.yscale);
        i->SetImageAngle(c.angle);
        i->SetSpriteIndex(plain);
        i->ComputeBoundingBox(false);
        // A copy is needed because the next ComputeBoundingBox overwrites i_bbox in place.
        const std::vector<float> expected(i->i_bbox, i->i_bbox + 4);
        i->SetSpriteIndex(sliced);
        i->ComputeBoundingBox(false);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(i->i_bbox[k], expected[k], 1e-4) << c.xscale << " " << c.yscale << " " << c.angle << " " << k;
    }
}

TEST_F(Motion, ShapeFlagsAndSpriteChanges) {
    i->SetPosition(5, 6);
    i->ComputeBoundingBox(false);
    EXPECT_EQ(i->i_bbox[0], 5);
    EXPECT_EQ(i->i_bbox[3], 6) << "no sprite: the box is the position";
    EXPECT_FALSE(i->m_Instflags & INSTFLAG_PRECISE);

    int32_t precise = SixteenSquare(COLLISION_PRECISE, 4);
    // Frame 6.5 is beyond the 4 frames of the sprite assigned next, which makes SetSpriteIndex
    // start again at 0.
    i->i_imageindex = 6.5f;
    i->SetSpriteIndex(precise);
    EXPECT_EQ(i->i_imageindex, 0) << "past the new sprite's frames";
    i->ComputeBoundingBox(false);
    EXPECT_TRUE(i->m_Instflags & INSTFLAG_PRECISE);
    // Frame 3.5 fits the sprite's 4 frames but not the mask's single one. Setting a mask must
    // leave it alone, since the mask changes only the shape.
    i->i_imageindex = 3.5f;
    i->SetMaskIndex(SixteenSquare());
    i->ComputeBoundingBox(false);
    EXPECT_FALSE(i->m_Instflags & INSTFLAG_PRECISE) << "the mask gives the shape";
    EXPECT_EQ(i->i_imageindex, 3.5f);
}

TEST_F(Motion, InvalidBoxesAreReportedAndStayOutOfTheTree) {
    // The flag is set by hand so that the instance takes part in collisions and enters the tree,
    // which the rest of the test depends on.
    i->i_object->m_Flags |= OBJFLAG_COLLISION;
    i->SetSpriteIndex(SixteenSquare());
    i->SetPosition(10, 10);
    Collision_UpdateDirty();
    ASSERT_TRUE(i->m_Instflags & INSTFLAG_IN_COLLISION_TREE);
    ErrorRaised = false;
    bool savedSuppress = SuppressErrors;
    SuppressErrors = true;
    i->SetPosition(INFINITY, 10);
    Collision_UpdateDirty();
    SuppressErrors = savedSuppress;
    EXPECT_TRUE(ErrorRaised);
    CollisionTree* tree = Collision_GetTree(0);
    // This instance is the only entry, so the root's cover is its box. A left edge of 10 - 8 = 2
    // belongs to the position before the infinite one.
    const CollisionTree::Rect old = CollisionTree::NodeCover(tree->m_root);
    EXPECT_EQ(old.minX, 2) << "the tree keeps the old entry";
}

}  // namespace
