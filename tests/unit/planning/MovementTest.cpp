// The movement built-ins called as scripts call them, over a room whose
// objects share a 16 x 16 box sprite with its origin at the top-left
// corner: what a self that is not an instance reports, the order in which
// move_random draws, and bad numbers (NaN, infinities, huge counts and
// distances) that must end at once and leave the instance where it was.
// The end-to-end table of the movement cases is tests/e2e/motion.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Support_Random.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/InstanceWorld.h"
#include "tests/support/LoadedGameTest.h"
#include "tests/support/ValueMakers.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

class Movement : public LoadedGameTest {
protected:
    Movement() : LoadedGameTest({.objects = true, .showErrors = true}) {}
    void SetUp() override {
        ASSERT_TRUE(Load("[object mover]\nsprite = 0\n[object wall]\nsprite = 0\nsolid = on\n")) << output;
        Sprite_Init();
        CSprite* sprite = Sprite_Get(Sprite_New());
        sprite->width = sprite->height = 16;
        sprite->bbox = {0, 0, 15, 15};
        sprite->frameCount = 1;
        sprite->collisionKind = COLLISION_BBOX;
        world = new InstanceWorld(true);
        Collision_Reset();
        Error_SetLastText(nullptr);
    }
    void TearDown() override {
        delete world;
        Collision_Reset();
        Collision_SetKeepAll(false);
        Sprite_Init();
        LoadedGameTest::TearDown();
    }
    CInstance* Add(const char* object, float x, float y) {
        CInstance* instance = world->AddInstance(nextId++, Object_FindByName(object));
        instance->SetPosition(x, y);
        instance->i_xprevious = x;
        instance->i_yprevious = y;
        Collision_AddInstance(instance);
        return instance;
    }

    InstanceWorld* world = nullptr;
    int32_t nextId = 100001;
};

TEST_F(Movement, ASelfThatIsNotAnInstanceIsReportedAndNothingElseHappens) {
    struct Case {
        const char* name;
        std::vector<double> args;
        const char* message;
    };
    const char* const plain = "current self is not an instance";
    const std::vector<Case> cases = {
        {"move_random", {0, 0}, plain},
        {"move_snap", {16, 16}, plain},
        {"move_towards_point", {10, 10, 2}, plain},
        {"move_contact_solid", {0, 0}, plain},
        {"move_contact_all", {0, 0}, plain},
        {"move_outside_solid", {0, 0}, plain},
        {"move_outside_all", {0, 0}, plain},
        {"move_bounce_solid", {0}, plain},
        {"move_bounce_all", {1}, plain},
        {"move_wrap", {1, 1, 0}, plain},
        {"motion_set", {0, 4}, plain},
        {"motion_add", {0, 4}, plain},
        {"distance_to_point", {0, 0}, plain},
        {"distance_to_object", {0}, plain},
        {"move_and_collide", {10, 0, 1}, "Error:: move_and_collide::current self is not an instance"},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double d : c.args) args.push_back(Real(d));
        RValue result = CallBuiltinNamed(c.name, args, {.clearShownError = true});
        EXPECT_EQ(LastErrorMessage(), c.message) << c.name;
        EXPECT_TRUE(RValue_IsUndefined(&result)) << c.name;
        RValue_Free(&result);
    }
}

// x is drawn before y on each attempt, each below the span the box leaves
// in the room, and snapped down to its grid; the draws come from the
// game's one generator, so the same seed gives the same place.
TEST_F(Movement, RandomPlacesDrawXThenYAndSnapDown) {
    Run_Room->m_width = 640;
    Run_Room->m_height = 480;
    CInstance* mover = Add("mover", 0, 0);
    Random_SetSeed(12345);
    const int64_t x = static_cast<int64_t>(Random_Int(640 - 16)) / 32 * 32;
    const int64_t y = static_cast<int64_t>(Random_Int(480 - 16)) / 5 * 5;
    Random_SetSeed(12345);
    RValue result =
        CallBuiltinNamed("move_random", {Real(32), Real(5)}, {.self = mover, .other = mover, .clearShownError = true});
    RValue_Free(&result);
    EXPECT_EQ(mover->i_x, static_cast<float>(x));
    EXPECT_EQ(mover->i_y, static_cast<float>(y));
}

// Each call must return promptly and leave the instance in place, or (the
// huge limits and counts) move it as far as the finite rest allows; no
// position becomes NaN. The wall stands at (100, 0).
TEST_F(Movement, BadNumbersEndAtOnceAndMoveNowhere) {
    Add("wall", 100, 0);
    CInstance* mover = Add("mover", 0, 0);
    struct Case {
        const char* name;
        std::vector<double> args;
        float x, y;
    };
    const std::vector<Case> cases = {
        {"move_contact_solid", {kNaN, 0}, 0, 0},
        {"move_contact_solid", {kInfinity, 0}, 0, 0},
        {"move_contact_solid", {0, kNaN}, 0, 0},
        {"move_contact_solid", {0, 1e30}, 84, 0},  // stops at the wall
        {"move_outside_solid", {kNaN, -1}, 0, 0},
        {"move_and_collide", {kNaN, 0, 1}, 0, 0},
        {"move_and_collide", {kInfinity, 0, 1}, 0, 0},
        {"move_and_collide", {10, 0, 1, kNaN}, 0, 0},
        {"move_and_collide", {10, 0, 1, 0}, 0, 0},
        {"move_and_collide", {10, 0, 1, -5}, 0, 0},
        {"move_and_collide", {10, 0, 1, 4, kNaN, kNaN}, 10, 0},  // the offset only steers slides
        {"move_and_collide", {200, 0, 1, 4, kNaN, 1}, 50, 0},   // slides along NaN lead nowhere
        {"move_and_collide", {10, 0, 1, 1e9}, 10, 0},  // split no finer than needed
        {"move_and_collide", {10, 0, 1, kInfinity, 0, 0, 1e30, kNaN}, 10, 0},
        {"move_snap", {kNaN, -1}, 0, 0},
        {"move_wrap", {1, 1, kNaN}, 0, 0},
    };
    for (const Case& c : cases) {
        mover->SetPosition(0, 0);
        std::vector<RValue> args;
        for (double d : c.args) args.push_back(Real(d));
        RValue result = CallBuiltinNamed(c.name, args, {.self = mover, .other = mover, .clearShownError = true});
        RValue_Free(&result);
        EXPECT_NEAR(mover->i_x, c.x, 0.5) << c.name << " " << c.args[0] << " " << c.args[1];
        EXPECT_NEAR(mover->i_y, c.y, 0.5) << c.name << " " << c.args[0] << " " << c.args[1];
    }
}

}  // namespace
