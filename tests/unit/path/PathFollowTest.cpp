// An instance following a path: where it starts, how far each step takes
// it, the end actions, scale and orientation, and the motion values a step
// leaves behind. Expected positions follow from the path's geometry by hand.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "Files/Instance/CInstance.h"
#include "Files/Particle/Particle.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "tests/support/InstanceWorld.h"

namespace {

constexpr int kStop = 0, kRestart = 1, kContinue = 2, kReverse = 3;

class PathFollow : public ::testing::Test {
protected:
    void SetUp() override {
        Path_Init();
        world = new InstanceWorld();
        world->AddObject(0, "walker");
        world->Link();
        walker = world->AddInstance(100001, 0);
        // 0: an open straight line 100 long along x; 1: the same at half point speed.
        line = MakeLine(100);
        slow = MakeLine(50);
    }
    void TearDown() override {
        delete world;
        Path_FreeAll();
    }
    static int MakeLine(float pointSpeed) {
        const int index = Path_Add();
        CPath* path = Path_Get(index);
        path->SetClosed(false);
        path->AddPoint(0, 0, pointSpeed);
        path->AddPoint(100, 0, pointSpeed);
        return index;
    }
    void Place(float x, float y) {
        walker->i_x = x;
        walker->i_y = y;
    }
    InstanceWorld* world = nullptr;
    CInstance* walker = nullptr;
    int line = -1, slow = -1;
};

struct Step {
    float x, y, position;
    bool ended;
    int pathIndex;
};

struct FollowCase {
    const char* name;
    int path;  // 0 line, 1 slow
    bool relative;
    int endAction;
    float speed, scale, orientation;
    float startX, startY;  // where the walker stands before it starts
    std::vector<Step> steps;
};

TEST_F(PathFollow, StepsAndEndActions) {
    const FollowCase cases[] = {
        {"absolute, forward", 0, false, kStop, 10, 1, 0, 50, 50, {{10, 0, 0.1f, false, 0}, {20, 0, 0.2f, false, 0}}},
        {"a negative speed starts at the end", 0, false, kStop, -20, 1, 0, 50, 50, {{80, 0, 0.8f, false, 0}}},
        {"point speed 50 halves the advance", 1, false, kStop, 10, 1, 0, 0, 0, {{5, 0, 0.05f, false, 1}}},
        {"relative starts where it stands", 0, true, kStop, 10, 1, 0, 200, 50, {{210, 50, 0.1f, false, 0}}},
        {"stop at the end", 0, false, kStop, 40, 1, 0, 0, 0,
         {{40, 0, 0.4f, false, 0}, {80, 0, 0.8f, false, 0}, {100, 0, 1, true, -1}}},
        {"stop going backwards", 0, false, kStop, -60, 1, 0, 0, 0, {{40, 0, 0.4f, false, 0}, {0, 0, 0, true, -1}}},
        {"an unknown action stops on the last point", 0, false, 7, -60, 1, 0, 0, 0,
         {{40, 0, 0.4f, false, 0}, {100, 0, 1, true, -1}}},
        {"restart", 0, false, kRestart, 40, 1, 0, 0, 0,
         {{40, 0, 0.4f, false, 0}, {80, 0, 0.8f, false, 0}, {0, 0, 0, true, 0}, {40, 0, 0.4f, false, 0}}},
        {"restart going backwards", 0, false, kRestart, -60, 1, 0, 0, 0, {{40, 0, 0.4f, false, 0}, {100, 0, 1, true, 0}}},
        // An open path walks away: the origin moves on by the end-to-start offset.
        {"continue", 0, true, kContinue, 40, 1, 0, 10, 5,
         {{50, 5, 0.4f, false, 0}, {90, 5, 0.8f, false, 0}, {110, 5, 0, true, 0}, {150, 5, 0.4f, false, 0}}},
        {"continue going backwards", 0, true, kContinue, -60, 1, 0, 0, 0,
         {{40, 0, 0.4f, false, 0}, {0, 0, 1, true, 0}}},
        {"reverse", 0, false, kReverse, 40, 1, 0, 0, 0,
         {{40, 0, 0.4f, false, 0}, {80, 0, 0.8f, false, 0}, {100, 0, 1, true, 0}, {60, 0, 0.6f, false, 0}}},
        // Scale 2: half the advance, twice the extent, the same pixels per step.
        {"scale 2", 0, true, kStop, 10, 2, 0, 0, 0, {{10, 0, 0.05f, false, 0}}},
        // Orientation 90 turns the path counter-clockwise on screen: x becomes -y.
        {"orientation 90", 0, true, kStop, 10, 1, 90, 0, 0, {{0, -10, 0.1f, false, 0}}},
        {"speed 0 never moves nor ends", 0, false, kStop, 0, 1, 0, 0, 0, {{0, 0, 0, false, 0}, {0, 0, 0, false, 0}}},
    };
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.name);
        Place(c.startX, c.startY);
        walker->StartPath(c.path == 0 ? line : slow, c.relative, c.endAction, c.speed, c.scale, c.orientation);
        ASSERT_NE(nullptr, walker->pPath);
        int n = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(++n);
            EXPECT_EQ(s.ended, walker->StepPath());
            EXPECT_NEAR(s.x, walker->i_x, 1e-3f);
            EXPECT_NEAR(s.y, walker->i_y, 1e-3f);
            EXPECT_NEAR(s.position, walker->pPath->i_pathposition, 1e-5f);
            EXPECT_EQ(s.pathIndex == 0 ? (c.path == 0 ? line : slow) : s.pathIndex, walker->pPath->i_pathindex);
        }
    }
}

TEST_F(PathFollow, AStepLeavesDirectionAlongThePathAndNoSpeed) {
    CPath* down = Path_Get(Path_Add());
    down->SetClosed(false);
    down->AddPoint(0, 0, 100);
    down->AddPoint(0, 100, 100);
    walker->i_speed = 3;
    walker->i_hspeed = 3;
    walker->StartPath(2, false, kStop, 10, 1, 0);
    walker->StepPath();
    EXPECT_FLOAT_EQ(270, walker->i_direction) << "moving down the screen";
    EXPECT_EQ(0, walker->i_speed);
    EXPECT_EQ(0, walker->i_hspeed);
    EXPECT_EQ(0, walker->i_vspeed);
    EXPECT_FLOAT_EQ(10, walker->i_y);
}

// The one-call form a path step uses leaves exactly what the three setters
// leave one after another, bit for bit, from every kind of earlier motion:
// the cases where the first setter's direction or the old one survives, a
// component left as it was, a move too small to have a speed, and values
// that are not numbers.
TEST_F(PathFollow, TheStepsMotionSetterLeavesWhatTheThreeSettersLeave) {
    struct Case {
        const char* name;
        float h0, v0, direction0, speed0;  // the motion before
        float h, v;                        // the move
    };
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    const Case cases[] = {
        {"a move from rest", 0, 0, 90, 0, 3, 4},
        {"a move after a move", 1, 2, 45, 2.2f, -3, 0.5f},
        {"straight down: h is 0", 0, 0, 37, 0, 0, 5},
        {"v as it was", 0, 0, 37, 0, 3, 0},
        {"h as it was", 2, 0, 0, 2, 2, 6},
        {"no move after a diagonal one: the first setter's direction survives", 1, 2, 10, 2.2f, 0, 0},
        {"the same move again: the old direction survives", 3, 4, 10, 5, 3, 4},
        {"too small to have a speed", 0, 0, 12, 0, 0.00001f, 0.00002f},
        {"not a number", 0, 0, 12, 0, nan, 1},
        {"an infinite component", 0, 0, 12, 0, 1, inf},
        {"an overflowing length", 0, 0, 12, 0, 3e38f, 3e38f},
    };
    CInstance* plain = world->AddInstance(100002, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (CInstance* i : {walker, plain}) {
            i->i_hspeed = c.h0;
            i->i_vspeed = c.v0;
            i->i_direction = c.direction0;
            i->i_speed = c.speed0;
        }
        walker->SetMoveDirectionThenStop(c.h, c.v);
        plain->SetHSpeed(c.h);
        plain->SetVSpeed(c.v);
        plain->SetSpeed(0);
        EXPECT_EQ(std::bit_cast<uint32_t>(plain->i_hspeed), std::bit_cast<uint32_t>(walker->i_hspeed));
        EXPECT_EQ(std::bit_cast<uint32_t>(plain->i_vspeed), std::bit_cast<uint32_t>(walker->i_vspeed));
        EXPECT_EQ(std::bit_cast<uint32_t>(plain->i_direction), std::bit_cast<uint32_t>(walker->i_direction));
        EXPECT_EQ(std::bit_cast<uint32_t>(plain->i_speed), std::bit_cast<uint32_t>(walker->i_speed));
    }
}

TEST_F(PathFollow, StartsThatDoNotFollow) {
    struct Case {
        const char* name;
        int path;
        float scale;
    };
    CPath* point = Path_Get(Path_Add());  // one point: no length
    point->AddPoint(5, 5, 100);
    const Case cases[] = {
        {"a slot beyond the table", 9, 1},
        {"an emptied slot", 3, 1},
        {"a path without length", 2, 1},
        {"a negative scale", 0, -1},
        {"path_end", -1, 1},
    };
    Path_Add();
    Path_Delete(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place(7, 8);
        walker->StartPath(c.path, false, kStop, 10, c.scale, 0);
        EXPECT_EQ(-1, walker->pPath->i_pathindex);
        EXPECT_FALSE(walker->StepPath());
        EXPECT_EQ(7, walker->i_x) << "the walker stays";
        EXPECT_EQ(8, walker->i_y);
    }
    walker->SetPathPosition(1.5f);
    EXPECT_EQ(1, walker->pPath->i_pathposition);
    walker->SetPathPosition(-0.5f);
    EXPECT_EQ(0, walker->pPath->i_pathposition);
}

}  // namespace
