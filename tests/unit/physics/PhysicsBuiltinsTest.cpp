// The physics built-ins as scripts call them: their checks and messages,
// the values they store, ray casts, and the joints with their value codes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Physics/Physics.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsJoint.h"
#include "tests/unit/physics/PhysicsTestWorld.h"

namespace {

// Runs the physics built-ins by name, the way a script reaches them, and compares the returned
// value, the error text and the state left in the fixture, body or joint. Arguments are in room
// units and mostly degrees, while the library's objects hold metres and radians, ten room units to
// the metre, so many checks look at the same value from both sides. The first group covers
// fixtures, ray casts and overlaps; the second adds a post and a bob to every test and works on
// joints between them through their numeric value codes.
std::string ErrorText() {
    const SharedString* text = Error_LastText();
    return text != nullptr ? SharedString_Text(text) : "";
}

class PhysicsBuiltins : public PhysicsTestWorld {
protected:
    // Clears the shown error first, so a message read afterwards belongs to this call. An
    // undefined result comes back as NaN, which is what the isnan checks look for; any other
    // result is read as a number, so this form suits only built-ins that return one.
    double Call(const char* name, std::vector<RValue> args, CInstance* self = nullptr) {
        ClearShownError();
        RValue result = CallBuiltinNamed(name, std::move(args), {.self = self});
        return RValue_IsUndefined(&result) ? NAN : result.real;
    }
};

TEST_F(PhysicsBuiltins, FixtureSettingsAreStoredAsTheRulesSay) {
    const int32_t id = Fixture(1);
    CPhysicsFixture* fixture = CPhysicsFixture_Find(id);
    Call("physics_fixture_set_friction", {Real(id), Real(-0.5)});
    // A negative friction is held at 0, and the same rule applies below when it is set on a bound
    // fixture.
    EXPECT_EQ(fixture->def.friction, 0);
    Call("physics_fixture_set_collision_group", {Real(id), Real(65537)});
    // The group is kept in 16 signed bits, so 65537 wraps to 65537 - 65536 = 1, while -3 fits and
    // stays.
    EXPECT_EQ(fixture->def.filter.groupIndex, 1);
    Call("physics_fixture_set_collision_group", {Real(id), Real(-3)});
    EXPECT_EQ(fixture->def.filter.groupIndex, -3);
    Call("physics_fixture_set_box_shape", {Real(id), Real(10), Real(20)});
    const auto* box = static_cast<const b2PolygonShape*>(fixture->def.shape);
    // The arguments are half sizes in room units: 10 and 20 become 1 and 2 metres. The library's
    // box keeps its (+x, +y) corner at index 2.
    EXPECT_FLOAT_EQ(box->m_vertices[2].x, 1.0f);
    EXPECT_FLOAT_EQ(box->m_vertices[2].y, 2.0f);
    CInstance* instance = Place("obj_box", 0, 0);
    EXPECT_EQ(Bind(id, instance), 0);
    // The 0 is the number Bind returned, counted per body, and not the id of the fixture
    // definition used above.
    Call("physics_set_friction", {Real(0), Real(-0.5)}, instance);
    EXPECT_EQ(Call("physics_get_friction", {Real(0)}, instance), 0);
    EXPECT_EQ(Call("physics_get_friction", {Real(7)}, instance), 0) << "an id the body lacks reads 0";
    Call("physics_set_density", {Real(0), Real(2)}, instance);
    // Density 2 times the full width of 2 metres and the full height of 4, so 16.
    EXPECT_FLOAT_EQ(BodyOf(instance)->GetMass(), 2 * 2.0f * 4.0f) << "the mass follows the density";
    CInstance* bare = Place("obj_box", 0, 0);
    // An instance without a body gives -1 and a message, unlike an unknown fixture number on a
    // real body, which reads 0 above.
    EXPECT_EQ(Call("physics_get_density", {Real(0)}, bare), -1);
    EXPECT_EQ(LastErrorMessage(), "The instance does not have an associated physics representation");
}

TEST_F(PhysicsBuiltins, WithoutAWorldEachBuiltInSaysSo) {
    // Made while the world is still there, so the rows below have a valid fixture id and fail for
    // the missing world alone.
    const int32_t id = Box(4, 4, 1);
    CInstance* instance = Place("obj_box", 0, 0);
    // Only the room's pointer is cleared; the world itself stays alive and is put back after the
    // loop.
    Run_Room->m_pPhysicsWorld = nullptr;
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"physics_world_gravity", {Real(0), Real(1)}, "The current room does not have a physics world representation"},
        {"physics_world_draw_debug", {Real(1)}, "The current room does not have a physics world representation"},
        {"physics_pause_enable", {Real(1)}, "physics_pause_enable() The current room does not have a physics world representation"},
        {"physics_fixture_bind", {Real(id), Real(-1)}, "Cannot bind a fixture if no physics world exists for the current room"},
        {"physics_remove_fixture", {Real(-1), Real(0)}, "Cannot bind a fixture if no physics world exists for the current room"},
        {"physics_raycast", {Real(0), Real(0), Real(1), Real(1), Real(-3)}, "physics_raycast() The current room does not have a physics world representation"},
        {"physics_joint_delete", {Real(1)}, "The current room does not have a physics world representation"},
        {"physics_fixture_set_circle_shape", {Real(id), Real(3)}, "The current room does not have a physics world representation"},
        {"physics_fixture_set_density", {Real(999999), Real(1)}, "The physics fixture does not exist"},
    };
    for (const Case& c : cases) {
        Call(c.name, c.args, instance);
        EXPECT_EQ(LastErrorMessage(), c.message) << c.name;
    }
    // Restored before the last call, which can then show the complaint about its four arguments
    // instead of the one about the world.
    Run_Room->m_pPhysicsWorld = world;
    Call("physics_raycast", {Real(0), Real(0), Real(1), Real(1)});
    EXPECT_EQ(LastErrorMessage(), "physics_raycast() :: must have at least 5 parameters");
}

TEST_F(PhysicsBuiltins, ARayFindsTheNearestHitOrEveryInstanceHit) {
    const int32_t id = Box(10, 10, 0);
    CInstance* near = Place("obj_box", 100, 0);
    CInstance* far = Place("obj_box", 200, 0);
    Bind(id, near);
    Bind(id, far);
    // Keeps the whole result value, because hits come back as an array that Call would read as a
    // number.
    auto cast = [&](std::vector<RValue> args) {
        ClearShownError();
        return CallBuiltinNamed("physics_raycast", std::move(args));
    };
    // Reads one named member of hit i. A missing member gives NaN, which fails the comparisons
    // below instead of passing as 0.
    auto member = [](RValue& hits, int32_t i, const char* name) {
        RValue* item = hits.arr->ElementAt(i);
        RValue* value = item->obj->FindMember(name);
        return value != nullptr ? value->real : NAN;
    };
    RValue nearest = cast({Real(0), Real(0), Real(300), Real(0), Real(Object_FindByName("obj_box"))});
    ASSERT_TRUE(RValue_IsArray(&nearest));
    ASSERT_EQ(nearest.arr->Length(), 1);
    EXPECT_EQ(member(nearest, 0, "instance"), near->i_id);
    // The near box is centred at 100 and reaches 10 to each side, so the ray from 0 meets it at
    // 90. That is 90 / 300 = 0.3 of the ray, and the normal points back towards its start.
    EXPECT_NEAR(member(nearest, 0, "hitpointX"), 90, 1e-3);
    EXPECT_NEAR(member(nearest, 0, "fraction"), 0.3, 1e-6);
    EXPECT_EQ(member(nearest, 0, "normalX"), -1);
    RValue all = cast({Real(0), Real(0), Real(300), Real(0), Real(Object_FindByName("obj_box")), Real(1)});
    ASSERT_EQ(all.arr->Length(), 2);
    // Adds the two hits, 90 and 190, since the order in which they are listed is not part of the
    // check.
    EXPECT_NEAR(member(all, 0, "hitpointX") + member(all, 1, "hitpointX"), 90 + 190, 1e-3);
    // The last argument limits the ray to half its length, which ends it at 150, short of the far
    // box's face at 190.
    RValue shortRay = cast({Real(0), Real(0), Real(300), Real(0), Real(far->i_id), Real(1), Real(0.5)});
    EXPECT_TRUE(RValue_IsUndefined(&shortRay)) << "the far box lies beyond half the ray";
    // Runs 50 below the boxes' centres, and they reach only 10. A miss gives undefined and not an
    // empty array.
    RValue miss = cast({Real(0), Real(50), Real(300), Real(50), Real(-3)});
    EXPECT_TRUE(RValue_IsUndefined(&miss));
    // The arrays belong to the caller and are released here; the two undefined results hold none.
    RValue_Free(&nearest);
    RValue_Free(&all);
}

TEST_F(PhysicsBuiltins, OverlapTestsPlaceTheCallersShapes) {
    CInstance* me = Place("obj_box", 0, 0);
    CInstance* them = Place("obj_box", 100, 0);
    const int32_t id = Box(10, 10, 1);
    Bind(id, me);
    Bind(id, them);
    // Tried at 95 the caller's box covers 85 to 105 and meets the other one at 90 to 110; tried at
    // 50 it ends at 60.
    EXPECT_EQ(Call("physics_test_overlap", {Real(95), Real(0), Real(0), Real(them->i_id)}, me), 1);
    EXPECT_EQ(Call("physics_test_overlap", {Real(50), Real(0), Real(0), Real(them->i_id)}, me), 0);
    EXPECT_EQ(Call("physics_test_overlap", {Real(5), Real(0), Real(45), Real(-1)}, me), 1) << "its own body";
}

class PhysicsJoints : public PhysicsBuiltins {
protected:
    void SetUp() override {
        // The base class goes first, because placing and binding need its world.
        PhysicsBuiltins::SetUp();
        post = Place("obj_ground", 200, 50);
        Bind(Box(5, 5, 0), post);
        bob = Place("obj_ball", 300, 50);
        Bind(Circle(8, 1), bob);
    }
    // Hinges the bob to the post at the post's own position. The limits are in degrees, and the
    // default upper one is 57.29578, one radian, which makes the stored value easy to check.
    int32_t Revolute(double lower = -30, double upper = 57.29578, bool limit = true) {
        return static_cast<int32_t>(Call("physics_joint_revolute_create",
                                         {Real(post->i_id), Real(bob->i_id), Real(200), Real(50), Real(lower),
                                          Real(upper), Real(limit), Real(0), Real(0), Real(0), Real(0)}));
    }
    // The anchors are the two instances' positions, so the joint starts with a length of 100 room
    // units.
    int32_t Distance() {
        return static_cast<int32_t>(Call("physics_joint_distance_create", {Real(post->i_id), Real(bob->i_id), Real(200),
                                                                           Real(50), Real(300), Real(50), Real(0)}));
    }
    // NaN means the joint does not exist; a code that the joint has no use for reads 0 instead.
    double Get(int32_t joint, int32_t code) { return Call("physics_joint_get_value", {Real(joint), Real(code)}); }
    void Set(int32_t joint, int32_t code, double value) {
        Call("physics_joint_set_value", {Real(joint), Real(code), Real(value)});
    }
    CInstance* post = nullptr;
    CInstance* bob = nullptr;
};

TEST_F(PhysicsJoints, IdsCountOnAndAreNotReused) {
    const int32_t first = Revolute();
    Call("physics_joint_delete", {Real(first)});
    // The first joint is already deleted at this point, yet its number is passed over.
    EXPECT_EQ(Revolute(), first + 1);
    Call("physics_joint_delete", {Real(424242)});
    EXPECT_EQ(ErrorText(), "") << "an unknown id is ignored";
    EXPECT_EQ(Call("physics_joint_distance_create", {Real(999), Real(bob->i_id), Real(0), Real(0), Real(0), Real(0), Real(0)}), -1);
    // The message names the instance that is missing; here it is the first argument, in the next
    // call the second.
    EXPECT_EQ(LastErrorMessage(), "Unable to find instance: 999");
    EXPECT_EQ(Call("physics_joint_distance_create", {Real(post->i_id), Real(100999), Real(0), Real(0), Real(0), Real(0), Real(0)}), -1);
    EXPECT_EQ(LastErrorMessage(), "Unable to find instance: 100999");
    EXPECT_TRUE(std::isnan(Call("physics_joint_get_value", {Real(424242), Real(0)})));
    EXPECT_EQ(LastErrorMessage(), "A joint does not exist");
}

TEST_F(PhysicsJoints, ValueCodesReadAndWriteAsWritten) {
    const int32_t revolute = Revolute(-30, 57.29578);
    // Codes 0 and 1 give the anchor back in room units, as it was passed in.
    EXPECT_NEAR(Get(revolute, 0), 200, 1e-3);
    EXPECT_NEAR(Get(revolute, 1), 50, 1e-3);
    EXPECT_NEAR(Get(revolute, 20), 57.29578, 1e-3);
    EXPECT_EQ(Get(revolute, 25), 0) << "codes above 24 read 0";
    Set(revolute, 25, 5);
    Set(revolute, 19, 30);
    // The cast is unchecked, so the type must match the function that created the joint.
    auto* joint = static_cast<b2RevoluteJoint*>(PhysicsJoint_Find(revolute)->joint);
    // 30 degrees is 0.5235988 radians. The upper limit must still be 1 radian after only the lower
    // one was written.
    EXPECT_NEAR(joint->GetLowerLimit(), 0.5235988, 1e-6);
    EXPECT_NEAR(joint->GetUpperLimit(), 1.0, 1e-6);
    EXPECT_NEAR(Get(revolute, 19), 30, 1e-4);
    Set(revolute, 19, 90);  // above the upper limit: refused, nothing changes
    EXPECT_NEAR(Get(revolute, 19), 30, 1e-4);
    EXPECT_EQ(Get(revolute, 21), 1);
    Set(revolute, 21, 0);
    EXPECT_EQ(Get(revolute, 21), 0);

    const int32_t distance = Distance();
    EXPECT_EQ(Get(distance, 7), 0) << "a distance joint has no motor";
    Set(distance, 7, 3);
    // Writing a value that this kind of joint lacks is ignored, just as reading it gives 0.
    EXPECT_EQ(Get(distance, 7), 0);
    EXPECT_NEAR(Get(distance, 15), 100, 1e-3);
    // A rigid joint's length moves its minimum and maximum; reads stay in room units.
    Set(distance, 15, 50);
    auto* rod = static_cast<b2DistanceJoint*>(PhysicsJoint_Find(distance)->joint);
    EXPECT_NEAR(Get(distance, 15), 50, 1e-3);
    EXPECT_FLOAT_EQ(rod->GetMinLength(), 5);
    EXPECT_FLOAT_EQ(rod->GetMaxLength(), 5);
    // A spring in Hz and a damping ratio read back as written; the library
    // gets the stiffness and damping they stand for.
    Set(distance, 18, 4);
    // Written after the frequency, and both are read back below: setting one of the pair must not
    // lose the other.
    Set(distance, 17, 0.5);
    EXPECT_FLOAT_EQ(Get(distance, 18), 4);
    EXPECT_FLOAT_EQ(Get(distance, 17), 0.5);
    float stiffness = 0, damping = 0;
    // Works out the expected values from 4 Hz and ratio 0.5. The result depends on the masses of
    // the two bodies, so it is taken from the joint's own bodies and not written as a number.
    b2LinearStiffness(stiffness, damping, 4, 0.5f, rod->GetBodyA(), rod->GetBodyB());
    EXPECT_FLOAT_EQ(rod->GetStiffness(), stiffness);
    EXPECT_FLOAT_EQ(rod->GetDamping(), damping);

    const int32_t rope = static_cast<int32_t>(Call("physics_joint_rope_create", {Real(post->i_id), Real(bob->i_id),
                                               Real(200), Real(50), Real(300), Real(50), Real(120), Real(0)}));
    // A rope has a kind of its own here although the library object beneath it is a distance
    // joint, as the cast below relies on.
    EXPECT_EQ(PhysicsJoint_Find(rope)->kind, 10);
    EXPECT_NEAR(Get(rope, 22), 120, 1e-3);
    Set(rope, 22, 80);
    EXPECT_NEAR(Get(rope, 22), 80, 1e-3);
    // It slackens down to the library's shortest length.
    EXPECT_FLOAT_EQ(static_cast<b2DistanceJoint*>(PhysicsJoint_Find(rope)->joint)->GetMinLength(), b2_linearSlop);

    const int32_t weld = static_cast<int32_t>(Call("physics_joint_weld_create", {Real(post->i_id), Real(bob->i_id),
                                               Real(250), Real(50), Real(90), Real(0), Real(0), Real(0)}));
    // Unlike the limit codes 19 and 20, which read back in degrees.
    EXPECT_NEAR(Get(weld, 8), 3.1415927 / 2, 1e-6) << "degrees in, radians out";
}

TEST_F(PhysicsJoints, AGearNeedsTwoRevoluteOrPrismaticJoints) {
    const int32_t revolute = Revolute();
    const int32_t distance = Distance();
    EXPECT_EQ(Call("physics_joint_gear_create",
                   {Real(post->i_id), Real(bob->i_id), Real(revolute), Real(distance), Real(1)}),
              -1);
    // A joint of the wrong sort is refused without a message, while an unknown joint id in the
    // next call gives the same -1 with one.
    EXPECT_EQ(ErrorText(), "");
    EXPECT_EQ(Call("physics_joint_gear_create", {Real(post->i_id), Real(bob->i_id), Real(revolute), Real(9999), Real(1)}), -1);
    EXPECT_EQ(LastErrorMessage(), "A joint does not exist");
}

// The reaction of a pendulum bob hanging still is its weight: a force in
// newtons, with the library's getter given the inverse step time.
TEST_F(PhysicsJoints, ReactionsAreForces) {
    Call("physics_joint_delete", {Real(Revolute())});
    bob->i_x = 200;
    bob->i_y = 150;
    // The instance is moved in room units and its body in metres, 200 and 150 against 20 and 15;
    // both have to agree before the joint is made, since it takes the bodies where they stand.
    static_cast<CPhysicsObject*>(bob->PhysicsObject())->SetPosition(20, 15);
    // Made with the limit off, so nothing but the hinge carries the bob, which now hangs 100 room
    // units below it.
    const int32_t joint = Revolute(0, 0, false);
    Frames(120);
    const double weight = BodyOf(bob)->GetMass() * 10;
    // Only the size counts, not the direction of the force, and the frames before let the joint
    // settle to within one percent.
    EXPECT_NEAR(std::fabs(Get(joint, 5)), weight, weight * 0.01);
}

TEST_F(PhysicsJoints, DestroyingABodyTakesItsJoints) {
    const int32_t joint = Revolute();
    Physics_DestroyInstanceBody(bob);
    // The library destroys a body's joints together with it, so the entry has to go as well or it
    // would point at a freed joint.
    EXPECT_EQ(PhysicsJoint_Find(joint), nullptr);
    EXPECT_TRUE(std::isnan(Get(joint, 0)));
}

// A gear between two revolute joints on one wheel body: destroying the
// wheel takes both joints, and the gear with the first of them.
TEST_F(PhysicsJoints, DestroyingAGearedBodyTakesTheGearFirst) {
    CInstance* wheel = Place("obj_ball", 250, 100);
    Bind(Circle(8, 1), wheel);
    // Takes any two instances, unlike the fixture's own helper, and leaves limits and motor off so
    // that the gear alone couples the joints.
    auto revolute = [&](CInstance* a, CInstance* b, double x, double y) {
        return Call("physics_joint_revolute_create", {Real(a->i_id), Real(b->i_id), Real(x), Real(y), Real(0), Real(0),
                                                      Real(0), Real(0), Real(0), Real(0), Real(0)});
    };
    const double one = revolute(post, wheel, 250, 100);
    const double two = revolute(post, bob, 300, 50);
    const double gear = Call("physics_joint_gear_create", {Real(wheel->i_id), Real(bob->i_id), Real(one), Real(two), Real(2)});
    // A refused gear would be -1, and the checks after the destruction would then pass without
    // testing anything.
    ASSERT_GT(gear, 0);
    Frames(2);
    // The gear refers to both revolute joints, and the library wants a gear destroyed before the
    // joints it connects. Only the first of them is attached to the wheel.
    Physics_DestroyInstanceBody(wheel);
    EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(gear)), nullptr);
    EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(one)), nullptr);
    // This joint ties the post to the bob, so it outlives the wheel.
    EXPECT_NE(PhysicsJoint_Find(static_cast<int32_t>(two)), nullptr);
    // Steps the world once more with the remaining joint; a gear left behind would reach into a
    // joint that is gone.
    Frames(2);
}

}  // namespace
