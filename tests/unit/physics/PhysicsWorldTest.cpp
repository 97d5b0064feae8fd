// The world's frame (substeps, pause, gravity, copies), binding (fixture
// ids, body types, polygon points, categories) and the body operations, each
// against the library run on its own or the rules as stated.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Physics/Physics.h"
#include "Files/Physics/PhysicsFixture.h"
#include "tests/unit/physics/PhysicsTestWorld.h"

namespace {

// Turns a missing error text into an empty string, so a test can clear the error, make a call and
// compare with "" to show that nothing was reported.
std::string LastErrorText() {
    const SharedString* text = Error_LastText();
    return text != nullptr ? SharedString_Text(text) : "";
}

class PhysicsWorld : public PhysicsTestWorld {};

// A frame advances 1 / room speed seconds in steps of at most 1 / update
// speed, the last one shorter; the plain library stepped with those steps
// gives the same fall.
TEST_F(PhysicsWorld, AFrameIsSplitIntoSubsteps) {
    // The steps of each case add up to one frame. At room speed 45 a frame lasts 1/45 s: one full
    // step of 1/60, then 60/45 - 1 = 1/3 of a step, 1/180 s, and 3/180 + 1/180 = 1/45. At 120 the
    // frame is shorter than a full step, so half a step is all it takes.
    struct Case {
        int32_t roomSpeed;
        std::vector<float> steps;
    } cases[] = {
        {60, {1.0f / 60}},
        {20, {1.0f / 60, 1.0f / 60, 1.0f / 60}},
        {30, {1.0f / 60, 1.0f / 60}},
        {45, {1.0f / 60, (1.0f / 60) * (60.0f / 45.0f - 1.0f)}},
        {50, {1.0f / 60, (1.0f / 60) * (60.0f / 50.0f - 1.0f)}},
        {120, {(1.0f / 60) * 0.5f}},
    };
    const int32_t fixture = Box(8, 8, 1);
    // Each pass ends by stripping its box of its body, so the next box, placed at the same spot,
    // falls without touching an earlier one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roomSpeed);
        CInstance* box = Place("obj_box", 100, 100);
        ASSERT_EQ(Bind(fixture, box), 0);
        b2World plain(b2Vec2(0, 10));
        b2BodyDef def;
        def.type = b2_dynamicBody;
        // The twin is laid out in Box2D's own units: pixels times 0.1, so 100 becomes 10 and the
        // half-size 8 becomes 0.8.
        def.position.Set(100 * 0.1f, 100 * 0.1f);
        b2Body* twin = plain.CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(0.8f, 0.8f);
        twin->CreateFixture(&shape, 1);
        world->Update(c.roomSpeed, false);
        for (float step : c.steps) plain.Step(step, 10, 10);
        // The position tells the split apart where the speed cannot. Box2D updates velocity before
        // position, so at room speed 20 three steps of 1/60 fall 10 * (1 + 2 + 3) / 3600 = 0.0167,
        // while a single step of 1/20 would fall 10 / 400 = 0.025; both end at a speed of 0.5.
        EXPECT_FLOAT_EQ(BodyOf(box)->GetPosition().y, twin->GetPosition().y);
        EXPECT_FLOAT_EQ(BodyOf(box)->GetLinearVelocity().y, twin->GetLinearVelocity().y);
        // The mark goes on before the update at room speed 0, so that the body's survival there
        // shows that the pre-step pass was not reached.
        box->m_Instflags |= INSTFLAG_MARKED;
        world->Update(0, false);  // a room speed of 0 does nothing, not even the pre-step pass
        EXPECT_NE(BodyOf(box), nullptr);
        world->updateSpeed = 0;
        world->Update(60, false);  // no step, but the marked instance loses its body
        EXPECT_EQ(box->PhysicsObject(), nullptr);
        // The world is shared by all the cases, so the update speed has to be put back or the next
        // case would take no step.
        world->updateSpeed = 60;
    }
}

TEST_F(PhysicsWorld, AHugeUpdateSpeedStillEndsTheFrame) {
    CInstance* box = Place("obj_box", 100, 100);
    Bind(Box(8, 8, 1), box);
    // At this rate a one-second frame would need two billion steps. Each step adds 10 / 2e9 = 5e-9
    // to the speed, so the tolerance of 1e-9 below is tight enough to notice one step too many or
    // too few.
    world->updateSpeed = 2000000000;
    world->Update(1, false);
    // The frame stops after its 1,000th step of 1/2e9 s.
    EXPECT_NEAR(BodyOf(box)->GetLinearVelocity().y, 10.0f * 1000 / 2e9f, 1e-9);
}

// A world of scale 0 (a room record can hold one) steps without dividing
// by it: its bodies sit at the origin and their instances stay put.
TEST_F(PhysicsWorld, AWorldOfNoScaleStillRunsItsFrames) {
    // A negative scale is held to the same result as zero. The scale is set before the bind, so
    // the body is made under it as well as stepped under it.
    for (float scale : {0.0f, -1.0f}) {
        world->scale = scale;
        CInstance* box = Place("obj_box", 100, 100);
        Bind(Box(8, 8, 1), box);
        Frames(3);
        EXPECT_EQ(box->i_x, 100.0f);
        EXPECT_EQ(box->i_y, 100.0f);
    }
}

TEST_F(PhysicsWorld, APausedWorldMovesNoBody) {
    CInstance* box = Place("obj_box", 100, 100);
    Bind(Box(8, 8, 1), box);
    world->paused = true;
    Frames(10);
    EXPECT_EQ(box->i_y, 100.0f);
    // The same body falls in the first frame after the pause, which shows that the pause was what
    // held it still.
    world->paused = false;
    Frames(1);
    EXPECT_GT(box->i_y, 100.0f);
}

TEST_F(PhysicsWorld, OnlyAGravityOtherThanZeroWakesSleepers) {
    CInstance* box = Place("obj_box", 100, 100);
    Bind(Box(8, 8, 1), box);
    BodyOf(box)->SetAwake(false);
    // Zero has to be tried first: once the second call has woken the body, it could no longer show
    // that zero leaves sleepers alone.
    world->SetGravity(0, 0);
    EXPECT_FALSE(BodyOf(box)->IsAwake());
    world->SetGravity(0, 5);
    EXPECT_TRUE(BodyOf(box)->IsAwake());
}

TEST_F(PhysicsWorld, ACopyTakesSettingsAndGravityButStartsUnpausedWithFreeCategories) {
    CPhysicsWorld definition(30, 0.25f);
    definition.SetGravity(1, 2);
    definition.iterations = 5;
    definition.paused = true;
    // A slot taken in the source must come out free, with owner -1, in the copy.
    definition.categories[3].owner = 7;
    // The copy is allocated on the heap and belongs to the caller, hence the delete at the end.
    CPhysicsWorld* copy = CPhysicsWorld::CopyFrom(definition);
    EXPECT_EQ(copy->updateSpeed, 30);
    EXPECT_EQ(copy->iterations, 5);
    EXPECT_FLOAT_EQ(copy->scale, 0.25f);
    EXPECT_EQ(copy->world->GetGravity(), b2Vec2(1, 2));
    EXPECT_FALSE(copy->paused);
    for (const CollisionCategory& category : copy->categories) EXPECT_EQ(category.owner, -1);
    delete copy;
}

TEST_F(PhysicsWorld, DefinitionIdsCountOnAndBodyIdsStartAtZero) {
    // The first id is read, not assumed, and the second is checked relative to it. The ids that
    // Bind returns come from a separate count.
    const int32_t first = static_cast<int32_t>(CallBuiltinNamed("physics_fixture_create", {}).real);
    const int32_t second = static_cast<int32_t>(CallBuiltinNamed("physics_fixture_create", {}).real);
    EXPECT_EQ(second, first + 1);
    CallBuiltinNamed("physics_fixture_set_box_shape", {Real(first), Real(4), Real(4)});
    CInstance* box = Place("obj_box", 50, 50);
    EXPECT_EQ(Bind(first, box), 0);
    EXPECT_EQ(Bind(first, box), 1);
    EXPECT_EQ(CallBuiltinNamed("physics_remove_fixture", {Real(box->i_id), Real(0)}, {.self = box}).real, 1);
    // One fixture is left at this point, so an id taken from the number of live fixtures would be
    // 1 and one taken from the lowest gap would be 0; 2 rules out both.
    EXPECT_EQ(Bind(first, box), 2) << "a removed id is not handed out again";
}

TEST_F(PhysicsWorld, TheFirstBindChoosesTheBodyType) {
    // Density decides first: any case with density 1 is dynamic, even with the kinematic flag set.
    // The flag only chooses between kinematic and static when the density is 0.
    struct Case {
        double density;
        bool kinematic;
        b2BodyType type;
    } cases[] = {{1, false, b2_dynamicBody}, {1, true, b2_dynamicBody}, {0, true, b2_kinematicBody}, {0, false, b2_staticBody}};
    for (const Case& c : cases) {
        const int32_t fixture = Box(4, 4, c.density);
        if (c.kinematic) CallBuiltinNamed("physics_fixture_set_kinematic", {Real(fixture)});
        CInstance* instance = Place("obj_box", 10, 10);
        Bind(fixture, instance);
        EXPECT_EQ(BodyOf(instance)->GetType(), c.type) << c.density << " " << c.kinematic;
    }
}

TEST_F(PhysicsWorld, PolygonPointsAreCheckedAsTheyAreAdded) {
    const int32_t fixture = Fixture(1);
    CallBuiltinNamed("physics_fixture_set_polygon_shape", {Real(fixture)});
    // Clockwise on screen (y downwards): accepted.
    const double square[][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The error is checked after every point, so the unfinished shapes of one and two points must
    // pass without a report too.
    for (const auto& p : square) {
        ClearShownError();
        CallBuiltinNamed("physics_fixture_add_point", {Real(fixture), Real(p[0]), Real(p[1])});
        EXPECT_EQ(LastErrorText(), "");
    }
    // A point inside the square makes it concave.
    ClearShownError();
    // The edges meeting at (5, 5) are (5, -5) and (-5, -5), whose cross product is -50, while the
    // square's corners give +100: the outline turns the other way there.
    CallBuiltinNamed("physics_fixture_add_point", {Real(fixture), Real(5), Real(5)});
    EXPECT_NE(LastErrorText().find("ERROR: The polygon shape for fixture " + std::to_string(fixture) +
                                   " is concave or ordered anti-clockwise"),
              std::string::npos)
        << LastErrorText();
    CPhysicsFixture* definition = CPhysicsFixture_Find(fixture);
    EXPECT_EQ(definition->points.size(), 5u) << "the refused point stays";
    // A ninth point is refused outright.
    for (int i = 0; i < 4; ++i) definition->AddPoint(0, 0);
    // Five points and four more calls would make nine, so the last AddPoint had no effect: the
    // definition keeps the limit itself, without the builtin's check.
    EXPECT_EQ(definition->points.size(), 8u);
    ClearShownError();
    CallBuiltinNamed("physics_fixture_add_point", {Real(fixture), Real(1), Real(1)});
    EXPECT_EQ(definition->points.size(), 8u);
    EXPECT_EQ(LastErrorMessage(),
              "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
}

TEST_F(PhysicsWorld, APolygonOfTwoPointsIsReportedAndNotBound) {
    const int32_t fixture = Fixture(1);
    CallBuiltinNamed("physics_fixture_set_polygon_shape", {Real(fixture)});
    CallBuiltinNamed("physics_fixture_add_point", {Real(fixture), Real(0), Real(0)});
    CallBuiltinNamed("physics_fixture_add_point", {Real(fixture), Real(10), Real(0)});
    CInstance* box = Place("obj_box", 10, 10);
    // Clearing after the points were added makes sure that the report comes from the bind, which
    // is where a polygon with too few points is caught.
    ClearShownError();
    EXPECT_EQ(Bind(fixture, box), -1);
    EXPECT_NE(LastErrorText().find("Too few vertices in polygon shape fixture for obj_box"), std::string::npos);
    EXPECT_EQ(box->PhysicsObject(), nullptr);
}

// Categories follow the collision events: boxes meet boxes, the ground and
// balls; balls meet the ground but not each other; the loner meets nothing.
TEST_F(PhysicsWorld, CategoriesSelectExactlyThePairsWithCollisionEvents) {
    struct Case {
        const char* a;
        const char* b;
        bool collide;
    } cases[] = {
        {"obj_box", "obj_box", true},     {"obj_box", "obj_ground", true}, {"obj_ball", "obj_box", true},
        {"obj_ball", "obj_ground", true}, {"obj_ball", "obj_ball", false}, {"obj_loner", "obj_box", false},
        {"obj_loner", "obj_loner", false},
    };
    const int32_t fixture = Box(4, 4, 1);
    for (const Case& c : cases) {
        // Both instances sit on the same spot, but no frame is run: the filter is asked directly
        // about the two fixtures.
        CInstance* a = Place(c.a, 10, 10);
        CInstance* b = Place(c.b, 10, 10);
        Bind(fixture, a);
        Bind(fixture, b);
        EXPECT_EQ(world->contactFilter->ShouldCollide(BodyOf(a)->GetFixtureList(), BodyOf(b)->GetFixtureList()),
                  c.collide)
            << c.a << " " << c.b;
    }
    // A shared positive group collides whatever the categories; a shared negative one never.
    for (int group : {1, -1}) {
        const int32_t grouped = Box(4, 4, 1);
        CallBuiltinNamed("physics_fixture_set_collision_group", {Real(grouped), Real(group)});
        // These two do not collide by category, so a collision under group 1 can only come from
        // the group.
        CInstance* a = Place("obj_loner", 10, 10);
        CInstance* b = Place("obj_box", 10, 10);
        Bind(grouped, a);
        Bind(grouped, b);
        EXPECT_EQ(world->contactFilter->ShouldCollide(BodyOf(a)->GetFixtureList(), BodyOf(b)->GetFixtureList()),
                  group > 0);
    }
}

TEST_F(PhysicsWorld, AVelocityTurnsAStaticBodyKinematicAndASpinDoesNot) {
    CInstance* block = Place("obj_box", 10, 10);
    Bind(Box(4, 4, 0), block);
    auto* object = static_cast<CPhysicsObject*>(block->PhysicsObject());
    object->SetAngularVelocity(90);
    EXPECT_EQ(object->body->GetType(), b2_staticBody);
    EXPECT_EQ(object->body->GetAngularVelocity(), 0);
    // The calls that must leave the body static come before the one that converts it, as the type
    // does not change back in between.
    object->SetLinearVelocity(0, 0);
    EXPECT_EQ(object->body->GetType(), b2_staticBody);
    object->SetLinearVelocity(1, 0);
    EXPECT_EQ(object->body->GetType(), b2_kinematicBody);
    // Box2D ignores a velocity set on a static body, so the speed arrives only if the type is
    // changed first.
    EXPECT_EQ(object->body->GetLinearVelocity(), b2Vec2(1, 0));
}

// The image angle is the negated body angle in degrees; phy_rotation is the
// body angle itself.
TEST_F(PhysicsWorld, AnglesAreNegatedBetweenImageAndBody) {
    CInstance* box = Place("obj_box", 10, 10, 30);
    Bind(Box(4, 4, 1), box);
    EXPECT_FLOAT_EQ(BodyOf(box)->GetAngle(), 30 * -3.1415927f / 180);
    auto* object = static_cast<CPhysicsObject*>(box->PhysicsObject());
    // SetRotation takes degrees in the body's own direction, so 45 is not negated here; the frame
    // below writes it back to the image as -45.
    object->SetRotation(45);
    EXPECT_FLOAT_EQ(BodyOf(box)->GetAngle(), 45 * 3.1415927f / 180);
    world->paused = false;
    world->SetGravity(0, 0);
    Frames(1);
    EXPECT_NEAR(box->i_imageangle, -45, 1e-3);
    double rotation = 0;
    ASSERT_TRUE(Physics_Read(object, PhysicsQuantity::Rotation, &rotation));
    EXPECT_NEAR(rotation, 45, 1e-4);
}

// 32 objects with collision events take the 32 slots; a 33rd is refused a
// category and collides with nothing.
class PhysicsCategoryLimit : public PhysicsTestWorld {
protected:
    PhysicsCategoryLimit() : PhysicsTestWorld(Game()) {}
    // Static because its result is passed to the base constructor, before this object's own part
    // exists. Both loops run to 32 inclusive, giving 33 objects, each with a collision event
    // against itself.
    static std::string Game() {
        std::string game = "[object obj_world]\nphysics = on\n";
        for (int i = 0; i <= 32; ++i) game += "[object obj_c" + std::to_string(i) + "]\n";
        for (int i = 0; i <= 32; ++i)
            game += "[event obj_c" + std::to_string(i) + " collision obj_c" + std::to_string(i) + " code = none]\n";
        return game;
    }
};

TEST_F(PhysicsCategoryLimit, TheThirtyThirdObjectGetsNoCategory) {
    const int32_t fixture = Box(4, 4, 1);
    for (int i = 0; i < 32; ++i) {
        ClearShownError();
        Bind(fixture, Place(("obj_c" + std::to_string(i)).c_str(), 10, 10));
        EXPECT_EQ(LastErrorText(), "");
    }
    ClearShownError();
    CInstance* last = Place("obj_c32", 10, 10);
    EXPECT_EQ(Bind(fixture, last), 0) << "the body is still made";
    EXPECT_NE(LastErrorText().find("Unable to assign a collision category for object obj_c32.\nConsider using "
                                   "parenting to reduce collision overheads where possible."),
              std::string::npos)
        << LastErrorText();
    CInstance* twin = Place("obj_c32", 10, 10);
    Bind(fixture, twin);
    // The object has a collision event with itself, so with a category its two instances would
    // collide; the refusal is what keeps them apart.
    EXPECT_FALSE(world->contactFilter->ShouldCollide(BodyOf(last)->GetFixtureList(), BodyOf(twin)->GetFixtureList()));
    // Slot i holds bit i. Both sides are cut to 32 bits so that slot 31 compares as 0x80000000
    // even if its bits are sign-extended when widened.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(world->categories[i].categoryBits & 0xFFFFFFFFll, (1ll << i) & 0xFFFFFFFFll);
}

}  // namespace
