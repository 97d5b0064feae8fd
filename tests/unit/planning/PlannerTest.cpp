// The planners over a room of instances whose objects share a 16 x 16 box
// sprite with its origin at the top-left corner: linear and potential-field
// steps called as scripts call them (obstacles by kind, the goal within a
// step, turning limits and the settings), grids blocked under instances,
// and the copies between motion grids and ds grids.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/BuiltinCall.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Run/Run.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Object/Object_Class.h"
#include "Files/Particle/Particle.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Support_DSTables.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/InstanceWorld.h"
#include "tests/support/LoadedGameTest.h"
#include "tests/support/ValueMakers.h"

namespace {

// Motion grids, ds grids, sprites, the collision index and the potential settings all live outside
// the fixture, so what one test leaves in them would reach the next; SetUp and TearDown clear them
// between them. Tests place instances with Add, run built-ins through Call or CallReal and read
// the error text with Reported.
class Planner : public LoadedGameTest {
protected:
    Planner() : LoadedGameTest({.objects = true, .showErrors = true}) {}
    void SetUp() override {
        // Objects name their sprites by number, so the order of the loop below matters: the plain
        // box must become sprite 0 and the rotated rectangle sprite 1. The script returns whether
        // its argument1, the column of a cell, equals 2.
        ASSERT_TRUE(Load(std::string(R"(
[object mover]
sprite = 0
[object wall]
sprite = 0
solid = on
[object ghost]
sprite = 0
[object diamond]
sprite = 1
[script in_last_column args=3]
    push.v arg.argument1
    push.i.e 2
    set.i.v eq
    conv.b.v
    ret.v
)"))) << output;
        Sprite_Init();
        for (int32_t kind : {COLLISION_BBOX, COLLISION_ROTATED_RECT}) {
            CSprite* sprite = Sprite_Get(Sprite_New());
            sprite->width = sprite->height = 16;
            sprite->bbox = {0, 0, 15, 15};
            sprite->frameCount = 1;
            sprite->collisionKind = kind;
            // With the origin in the middle an instance turns about its centre: a diamond at (32,
            // 32) spreads around that point, while a box there covers 32 to 48.
            if (kind == COLLISION_ROTATED_RECT) sprite->xOrigin = sprite->yOrigin = 8;
        }
        world = new InstanceWorld(true);
        Collision_Reset();
        MotionGrid_FreeAll();
        DS_FreeAll();
        Error_SetLastText(nullptr);
    }
    // GoogleTest calls this even when an ASSERT in SetUp failed. The world is then still null, and
    // deleting null does nothing.
    void TearDown() override {
        // The settings outlast a test that changes them. The on-the-spot flag comes first here but
        // last in the script call.
        MotionPlan_SetPotentialSettings(true, 30, 10, 3);
        MotionGrid_FreeAll();
        DS_FreeAll();
        delete world;
        Collision_Reset();
        Collision_SetKeepAll(false);
        Sprite_Init();
        LoadedGameTest::TearDown();
    }
    // The position is set before the instance enters the collision index. Ids keep rising through
    // a test, so an instance in a rebuilt world never has the id of one from the world before.
    CInstance* Add(const char* object, float x, float y) {
        CInstance* instance = world->AddInstance(nextId++, Object_FindByName(object));
        instance->SetPosition(x, y);
        Collision_AddInstance(instance);
        return instance;
    }
    // Clears the last error first, so that Reported speaks of this call alone. Self serves as
    // other too, and is null for calls made without an instance.
    RValue Call(const char* name, CInstance* self, std::vector<RValue> args) {
        ClearShownError();
        return CallBuiltinNamed(name, static_cast<int>(args.size()), args.data(), self, self);
    }
    double CallReal(const char* name, CInstance* self, std::vector<RValue> args) {
        RValue r = Call(name, self, std::move(args));
        // -999 marks a result that is not a number, so an undefined result cannot pass for the 0
        // or 1 a step returns. The number is read before the value is freed.
        const double d = RValue_IsNumber(&r) ? r.real : -999;
        RValue_Free(&r);
        return d;
    }
    static std::string Reported() { return LastErrorMessage(); }
    RValue Obj(const char* name) { return Real(Object_FindByName(name)); }

    InstanceWorld* world = nullptr;
    int32_t nextId = 100001;
};

// Mover at the origin, four units a step toward (100, 0) unless said.
TEST_F(Planner, LinearStepsMoveWhenTheNextPointIsFree) {
    struct Case {
        const char* what;
        const char* obstacle;  // object placed at (obstacleX, 0), or null
        float obstacleX;
        const char* builtin;
        double goalX;
        RValue last;  // check-all flag or object
        // 1 means the goal lies within this step, even when something stands there and the mover
        // stays put; 0 means it is further away.
        double result;
        float x;
    };
    // A mover at x covers x to x + 16. A step of 4 from 0 would reach 20, past an obstacle at 18,
    // while at 0 it ends at 16 and touches nothing. With the goal at 3 it would reach 19, past the
    // wall at 17, so it stays at 0 although the result is 1.
    const std::vector<Case> cases = {
        {"at the goal", nullptr, 0, "mp_linear_step", 0, Real(0), 1, 0},
        {"free", nullptr, 0, "mp_linear_step", 100, Real(0), 0, 4},
        {"solid ahead", "wall", 18, "mp_linear_step", 100, Real(0), 0, 0},
        {"non-solid ahead", "ghost", 18, "mp_linear_step", 100, Real(0), 0, 4},
        {"non-solid ahead, check all", "ghost", 18, "mp_linear_step", 100, Real(1), 0, 0},
        {"goal within a step", nullptr, 0, "mp_linear_step", 3, Real(0), 1, 3},
        {"goal within a step, occupied", "wall", 17, "mp_linear_step", 3, Real(0), 1, 0},
        {"the object ahead", "ghost", 18, "mp_linear_step_object", 100, Obj("ghost"), 0, 0},
        {"another object ahead", "wall", 18, "mp_linear_step_object", 100, Obj("ghost"), 0, 4},
        {"potential: free", nullptr, 0, "mp_potential_step", 100, Real(0), 0, 4},
        {"potential: goal within a step, occupied", "wall", 17, "mp_potential_step", 3, Real(0), 1, 0},
        {"potential: goal within a step", nullptr, 0, "mp_potential_step", 3, Real(0), 1, 3},
        {"potential: at the goal", nullptr, 0, "mp_potential_step_object", 0, Obj("wall"), 1, 0},
    };
    for (const Case& c : cases) {
        // A fresh world drops the last case's instances, and the index is reset with it so that it
        // holds none of them.
        delete world;
        world = new InstanceWorld(true);
        Collision_Reset();
        CInstance* mover = Add("mover", 0, 0);
        if (c.obstacle != nullptr) Add(c.obstacle, c.obstacleX, 0);
        EXPECT_EQ(CallReal(c.builtin, mover, {Real(c.goalX), Real(0), Real(4), c.last}), c.result) << c.what;
        EXPECT_FLOAT_EQ(mover->i_x, c.x) << c.what;
        EXPECT_FLOAT_EQ(mover->i_y, 0) << c.what;
        EXPECT_FLOAT_EQ(mover->i_direction, 0) << c.what;
    }
}

// The potential step turns at most the maximum rotation from the current
// direction; with nothing it may take, it turns on the spot or stays.
TEST_F(Planner, PotentialStepsTurnWithinTheirLimits) {
    const float kDegree = 3.1415927f / 180;
    // Facing away, the mover goes to about (-3.46, 2), as y grows downwards, and -150 is stored as
    // 210. With a rotation step of 50 the multiples nearest to 180 are 150 and 200, both more than
    // 5 degrees off, so it only turns to 185. With the wall, even a step at 30 degrees ends at
    // 3.46 + 16, past 18, so it turns the full 30 or, with the flag off, not at all.
    struct Case {
        const char* what;
        float direction;
        std::vector<double> settings;  // max rotation, rotation step, look-ahead, on the spot
        bool wall;                      // a solid wall at (18, 0)
        float x, y, directionAfter;
    } cases[] = {
        {"facing the goal", 0, {30, 10, 3, 1}, false, 4, 0, 0},
        // The first direction tried within 30 degrees of 180 is goal - 150.
        {"facing away", 180, {30, 10, 3, 1}, false, 4 * std::cos(-150 * kDegree), -4 * std::sin(-150 * kDegree), 210},
        {"nothing within reach turns on the spot", 180, {5, 50, 3, 1}, false, 0, 0, 185},
        {"a wall dead ahead, turning on the spot", 0, {30, 10, 3, 1}, true, 0, 0, 30},
        {"a wall dead ahead, staying", 0, {30, 10, 3, 0}, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        delete world;
        world = new InstanceWorld(true);
        Collision_Reset();
        CInstance* mover = Add("mover", 0, 0);
        mover->SetDirection(c.direction);
        if (c.wall) Add("wall", 18, 0);
        Call("mp_potential_settings", nullptr,
             {Real(c.settings[0]), Real(c.settings[1]), Real(c.settings[2]), Real(c.settings[3])});
        // The goal is 100 away and a step is 4, so the result is 0 even when the mover moves.
        EXPECT_EQ(CallReal("mp_potential_step", mover, {Real(100), Real(0), Real(4), Real(0)}), 0) << c.what;
        EXPECT_NEAR(mover->i_x, c.x, 1e-4) << c.what;
        EXPECT_NEAR(mover->i_y, c.y, 1e-4) << c.what;
        EXPECT_NEAR(mover->i_direction, c.directionAfter, 1e-3) << c.what;
    }
}

// The two rotations and the look-ahead have a floor of 1, and larger values keep their fraction,
// as 2.5 does. NaN must end at 1 too: it compares false with everything, so a plain test for less
// than 1 would let it through.
TEST_F(Planner, PotentialSettingsAreRaisedToOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> given;
        float maxRotation, rotationStep, lookAhead;
        bool onSpot;
    } cases[] = {
        {{0, 0, 0, 0}, 1, 1, 1, false},
        {{-5, 0.5, -1e9, 1}, 1, 1, 1, true},
        {{nan, nan, nan, 0}, 1, 1, 1, false},
        {{45, 15, 2.5, 1}, 45, 15, 2.5, true},
    };
    for (const Case& c : cases) {
        Call("mp_potential_settings", nullptr, {Real(c.given[0]), Real(c.given[1]), Real(c.given[2]), Real(c.given[3])});
        const PotentialSettings& s = MotionPlan_PotentialSettings();
        EXPECT_EQ(s.maxRotation, c.maxRotation);
        EXPECT_EQ(s.rotationStep, c.rotationStep);
        EXPECT_EQ(s.lookAhead, c.lookAhead);
        EXPECT_EQ(s.rotateOnSpot, c.onSpot);
    }
}

TEST_F(Planner, StepsOfASelfThatIsNotAnInstanceReport) {
    // The result is the number 0, not undefined, which CallReal would turn into -999.
    EXPECT_EQ(CallReal("mp_linear_step", nullptr, {Real(10), Real(0), Real(4), Real(0)}), 0);
    EXPECT_EQ(Reported(), "current self is not an instance");
}

// Cells of 4 units under instances at (32, 32); the diamond is the rotated
// rectangle sprite turned by 45 degrees about its centre, so the corner
// cells of its box lie outside its shape.
TEST_F(Planner, GridsBlockTheCellsUnderInstances) {
    // Counts the blocked cells, which hold -1 where free ones hold 0. It reads 16 columns and 16
    // rows, so it suits only grids of that size.
    auto blockedCount = [](int32_t grid) {
        int count = 0;
        for (int32_t c = 0; c < 16; ++c)
            for (int32_t r = 0; r < 16; ++r) count += MotionGrid_GetCell(grid, c, r) == -1;
        return count;
    };
    struct Case {
        const char* what;
        const char* object;
        float angle;
        // -1 leaves the shape to the object's sprite. The last case names sprite 1, the diamond's
        // own, yet expects the corner blocked: with an explicit mask the cells of the whole box
        // count.
        int32_t mask;
        bool precise;
        bool cornerBlocked;
    } cases[] = {
        {"a box", "ghost", 0, -1, false, true},
        {"a box, precise", "ghost", 0, -1, true, true},
        {"a diamond", "diamond", 45, -1, false, false},
        {"a diamond, precise", "diamond", 45, -1, true, false},
        {"a diamond with a mask of its own", "diamond", 45, 1, false, true},
    };
    for (const Case& c : cases) {
        delete world;
        world = new InstanceWorld(true);
        Collision_Reset();
        MotionGrid_FreeAll();
        CInstance* instance = Add(c.object, 32, 32);
        instance->SetImageAngle(c.angle);
        instance->SetMaskIndex(c.mask);
        // Angle and mask both shape the box, so it is worked out after them and before i_bbox is
        // read below.
        instance->ComputeBoundingBox();
        const int32_t grid = static_cast<int32_t>(CallReal("mp_grid_create", nullptr, {Real(0), Real(0), Real(16), Real(16), Real(4), Real(4)}));
        // The instance is self here, and its own cells are blocked all the same.
        Call("mp_grid_add_instances", instance, {Real(grid), Obj(c.object), Real(c.precise)});
        // The cell at the top-left corner of the box. A ghost starts at 32, which gives cell 8;
        // the diamond reaches about 8 * 1.414 = 11.3 left of its centre, to 20.7, which gives cell
        // 5. The small addition keeps an edge that rounding left just under a cell border, such as
        // 31.99999, out of the cell before.
        const int32_t corner = static_cast<int32_t>((instance->i_bbox[0] + 0.0001f) / 4);
        EXPECT_EQ(MotionGrid_GetCell(grid, corner, corner) == -1, c.cornerBlocked) << c.what;
        EXPECT_EQ(MotionGrid_GetCell(grid, 8, 8), -1) << c.what << ": the centre";
        EXPECT_GT(blockedCount(grid), 4) << c.what;
        EXPECT_EQ(MotionGrid_GetCell(grid, 0, 0), 0) << c.what;
    }

    // Marked and deactivated instances block nothing.
    MotionGrid_FreeAll();
    // The diamond left in the world by the last case adds nothing to the count, because only
    // ghosts are asked for.
    Add("ghost", 0, 0)->m_Instflags |= INSTFLAG_MARKED;
    Add("ghost", 20, 0)->m_Instflags |= INSTFLAG_DEACTIVATED;
    const int32_t grid = MotionGrid_Create(0, 0, 16, 16, 4, 4);
    Call("mp_grid_add_instances", nullptr, {Real(grid), Obj("ghost"), Real(0)});
    EXPECT_EQ(blockedCount(grid), 0);
}

TEST_F(Planner, GridsCopyToAndFromDsGrids) {
    const int32_t grid = MotionGrid_Create(0, 0, 3, 2, 8, 8);
    MotionGrid_AddCell(grid, 2, 1);
    RValue handle = Call("ds_grid_create", nullptr, {Real(3), Real(2)});
    // Six cells like the first grid, but turned round: the copies must compare width and height,
    // not the number of cells.
    RValue other = Call("ds_grid_create", nullptr, {Real(2), Real(3)});
    Call("mp_grid_to_ds_grid", nullptr, {Real(grid), handle});
    EXPECT_EQ(Reported(), "");
    CDS_Grid* ds = g_DsGrids.Get(RValue_RefIndexOf(&handle));
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->Cell(2, 1)->real, -1);
    EXPECT_EQ(ds->Cell(1, 1)->real, 0);

    // Each built-in takes its source first, so the motion grid and the ds grid swap places between
    // the two.
    struct Case {
        const char* builtin;
        std::vector<RValue> args;
        std::string report;
    } cases[] = {
        {"mp_grid_to_ds_grid", {Real(grid), other}, "Error, grid sizes do not match (mp_grid_to_ds_grid) "},
        {"mp_grid_to_ds_grid", {Real(grid + 1), handle}, "Invalid source or destination grid"},
        {"mp_grid_to_ds_grid", {Real(grid), Real(-1)}, "Invalid source or destination grid"},
        {"ds_grid_to_mp_grid", {other, Real(grid)}, "ds_grid_to_mp_grid :: Error, grid sizes do not match"},
        {"ds_grid_to_mp_grid", {handle, Real(7)}, "ds_grid_to_mp_grid :: Invalid source or destination grid"},
        {"ds_grid_to_mp_grid", {Real(99), Real(grid)}, "ds_grid_to_mp_grid :: Invalid source or destination grid"},
        {"ds_grid_to_mp_grid", {handle}, "ds_grid_to_mp_grid() - wrong number of parameters"},
    };
    for (Case& c : cases) {
        Call(c.builtin, nullptr, c.args);
        EXPECT_EQ(Reported(), c.report) << c.builtin;
    }

    // Without a callable any value but 0 blocks, NaN too.
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t r = 0; r < 2; ++r) RValue_InitReal(ds->Cell(c, r), 0);
    // 2 and NaN block (0, 0) and (1, 1). Cell (2, 1), blocked at the start, has to come back free,
    // since the copy rewrites free cells as well.
    RValue_InitReal(ds->Cell(0, 0), 2);
    RValue_InitReal(ds->Cell(1, 1), std::numeric_limits<double>::quiet_NaN());
    Call("ds_grid_to_mp_grid", nullptr, {handle, Real(grid)});
    EXPECT_EQ(Reported(), "");
    std::vector<int32_t> cells;  // row by row
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 3; ++c) cells.push_back(MotionGrid_GetCell(grid, c, r));
    EXPECT_EQ(cells, (std::vector<int32_t>{-1, 0, 0, 0, -1, 0}));

    // With a callable the script decides, whatever the values: here the cells of column 2.
    Call("ds_grid_to_mp_grid", nullptr,
         {handle, Real(grid), Real(FUNCTION_ID_SCRIPT_BASE + Script_FindIndex("in_last_column"))});
    EXPECT_EQ(Reported(), "");
    cells.clear();
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 3; ++c) cells.push_back(MotionGrid_GetCell(grid, c, r));
    // The ds grid still holds 2 and NaN, yet their cells are free now, because only the script's
    // answer counts. Indices 2 and 5 are (2, 0) and (2, 1).
    EXPECT_EQ(cells, (std::vector<int32_t>{0, 0, -1, 0, 0, -1}));
    RValue_Free(&handle);
    RValue_Free(&other);
}

// A path as text: "kind closed | x,y,speed ...".
std::string PathText(const CPath* path) {
    if (path == nullptr) return "no path";
    std::string text = std::to_string(path->GetKind()) + (path->GetClosed() ? " closed |" : " open |");
    char point[64];
    for (int32_t i = 0; i < path->GetCount(); ++i) {
        const PathPoint p = path->GetPoint(i);
        // %g prints whole coordinates without decimals and keeps six digits, which hides small
        // rounding errors. Three such numbers with their separators fit in 64 characters.
        std::snprintf(point, sizeof point, " %g,%g,%g", p.x, p.y, p.speed);
        text += point;
    }
    return text;
}

TEST_F(Planner, GridRoutesAreWrittenIntoPaths) {
    const int32_t grid = MotionGrid_Create(0, 0, 4, 4, 10, 10);
    MotionGrid_AddCell(grid, 1, 0);
    MotionGrid_AddCell(grid, 1, 1);
    const int32_t path = Path_Add();
    Path_Get(path)->AddPoint(1, 2, 3);
    auto search = [&](double pathArg, double xg, double yg, double diagonal) {
        return Call("mp_grid_path", nullptr, {Real(grid), Real(pathArg), Real(5.9), Real(5), Real(xg), Real(yg), Real(diagonal)});
    };
    RValue result = search(path, 35, 5, 0);
    EXPECT_EQ(result.real, 1);
    // The route passes through cell centres: down column 0, across row 2 below the blocked cells,
    // and up column 2. Turning up in column 3 instead would be just as long, so the text also
    // fixes which of the equal routes is chosen. The old point is gone, and the path, closed when
    // new, is open.
    EXPECT_EQ(PathText(Path_Get(path)), "0 open | 5,5,100 5,15,100 5,25,100 15,25,100 25,25,100 25,15,100 25,5,100 35,5,100")
        << "fractional coordinates are read as integers";
    // (15, 5) lies in the blocked cell (1, 0).
    result = search(path, 15, 5, 1);
    EXPECT_EQ(result.real, 0) << "a blocked goal";
    EXPECT_EQ(Path_Get(path)->GetCount(), 8) << "the path is left as it was";

    // The index after the newest path. A missing path gives an undefined result and an error,
    // where a blocked goal gave 0.
    RValue untouched = search(path + 1, 35, 5, 0);
    EXPECT_EQ(Reported(), "Trying to assign to a non-existing path.");
    EXPECT_TRUE(RValue_IsUndefined(&untouched));
    Path_Delete(path);
    search(path, 35, 5, 0);
    EXPECT_EQ(Reported(), "Trying to assign to a non-existing path.") << "a deleted path";
}

// Mover at the origin facing 10 degrees, four units a step.
TEST_F(Planner, PathFormsRecordTheStepsAndPutTheInstanceBack) {
    // The start is recorded first, then one point for each step. With the wall at 30, the mover at
    // 12 ends at 28 and a step to 16 would end at 32, so the path stops at 12 with result 0. The
    // mover's own object is no obstacle to the mover itself.
    struct Case {
        const char* what;
        const char* builtin;
        std::vector<double> args;  // after the path
        bool wall;                 // a solid wall at (30, 0)
        double result;
        std::string path;          // "" for a path left untouched
    } cases[] = {
        {"linear, free", "mp_linear_path", {12, 0, 4, 0}, false, 1,
         "0 open | 0,0,100 4,0,100 8,0,100 12,0,100"},
        {"linear, a wall ahead", "mp_linear_path", {40, 0, 4, 0}, true, 0,
         "0 open | 0,0,100 4,0,100 8,0,100 12,0,100"},
        {"linear, step 0", "mp_linear_path", {40, 0, 0, 0}, false, 0, ""},
        {"linear, the goal within a step, the mover's own object", "mp_linear_path_object", {3, 0, 4, 0}, false, 1,
         "0 open | 0,0,100 3,0,100"},
        {"potential, free", "mp_potential_path", {8, 0, 4, 2, 0}, false, 1, "0 open | 0,0,100 4,0,100 8,0,100"},
        {"potential, factor below 1", "mp_potential_path", {8, 0, 4, 0.5, 0}, false, 0, ""},
        {"potential, step below 0", "mp_potential_path_object", {8, 0, -1, 2, 0}, false, 0, ""},
    };
    for (const Case& c : cases) {
        delete world;
        world = new InstanceWorld(true);
        Collision_Reset();
        CInstance* mover = Add("mover", 0, 0);
        // Not the direction of the goal, so a walk that left the mover turned towards the goal
        // would show.
        mover->SetDirection(10);
        if (c.wall) Add("wall", 30, 0);
        const int32_t path = Path_Add();
        // A new path is closed, so a refused call must leave exactly this point and the closed
        // flag.
        Path_Get(path)->AddPoint(7, 7, 7);
        std::vector<RValue> args = {Real(path)};
        for (double a : c.args) args.push_back(Real(a));
        EXPECT_EQ(CallReal(c.builtin, mover, args), c.result) << c.what;
        EXPECT_EQ(PathText(Path_Get(path)), c.path.empty() ? "0 closed | 7,7,7" : c.path) << c.what;
        EXPECT_EQ(mover->i_x, 0) << c.what;
        EXPECT_EQ(mover->i_y, 0) << c.what;
        EXPECT_EQ(mover->i_direction, 10) << c.what;
        EXPECT_EQ(Reported(), "") << c.what;
    }
    CInstance* mover = Add("mover", 0, 0);
    // Path_Count is one past the last index, so it names no path.
    RValue untouched = Call("mp_potential_path", mover, {Real(Path_Count()), Real(8), Real(0), Real(4), Real(2), Real(0)});
    EXPECT_EQ(Reported(), "Trying to assign to a non-existing path.");
    EXPECT_TRUE(RValue_IsUndefined(&untouched));
}

// A step that is tiny against the distance would record points for ever:
// the path forms stop after a bounded number of steps.
TEST_F(Planner, PathFormsGiveUpAfterTheirLastStep) {
    CInstance* mover = Add("mover", 0, 0);
    const int32_t path = Path_Add();
    // At 0.01 a step, 1e6 units would take a hundred million steps.
    EXPECT_EQ(CallReal("mp_linear_path", mover, {Real(path), Real(1e6), Real(0), Real(0.01), Real(0)}), 0);
    EXPECT_EQ(Path_Get(path)->GetCount(), MOTION_PLAN_MAX_STEPS);
    // A factor of 1e9 keeps the length limit from ending the walk before the step limit does. The
    // path is used a second time, and the count below shows that its old points were dropped
    // first.
    EXPECT_EQ(CallReal("mp_potential_path", mover, {Real(path), Real(1e6), Real(0), Real(0.01), Real(1e9), Real(0)}), 0);
    EXPECT_EQ(Path_Get(path)->GetCount(), MOTION_PLAN_MAX_STEPS + 1);
    EXPECT_EQ(mover->i_x, 0);
}

}  // namespace
