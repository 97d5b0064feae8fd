// What our layer over the packaged Box2D 2.4.1 adds to meet what scripts
// expect: two-sided edges and chains, chain ends continued straight, the
// debug flags and colours, and every input the library would abort on
// turned into a refusal or the library's fallback. Each case runs in this
// process: an abort ends the whole test program.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "Files/Physics/Physics.h"
#include "Files/Physics/PhysicsDebugDraw.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsGuards.h"
#include "tests/unit/physics/PhysicsTestWorld.h"

namespace {

// Comparisons with NaN come out false, so a check such as "value < 0" doesn't catch it, and it
// stays NaN when narrowed to float. That is why it gets its own cases beside the negative and huge
// values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class PhysicsLibraryLayer : public PhysicsTestWorld {
protected:
    // A ball below a static line, moving up at 5 m/s without gravity: how
    // far up it got after a second.
    float BallThroughLine(int32_t lineFixture) {
        // Room y grows downwards: the line at y 100 is above the ball at 150, and the negative
        // velocity carries the ball up towards it. A result above 100 means the ball is still on
        // the side it started from.
        CInstance* line = Place("obj_ground", 0, 100);
        // Bind gives the fixture's id on its instance, 0 for the first one and -1 for a refusal.
        // This has to be an EXPECT, since gtest's ASSERT macros return void and don't compile in a
        // function that returns a float.
        EXPECT_EQ(Bind(lineFixture, line), 0);
        CInstance* ball = Place("obj_ball", 0, 150);
        Bind(Circle(5, 1), ball);
        // Gravity would pull the ball back down by itself, and the line couldn't be told from it.
        world->SetGravity(0, 0);
        // The velocity belongs to the physics object and not to the instance, so it is set after
        // Bind.
        static_cast<CPhysicsObject*>(ball->PhysicsObject())->SetLinearVelocity(0, -5);
        Frames(60);
        return ball->i_y;
    }
};

TEST_F(PhysicsLibraryLayer, EdgesAreSolidFromBothSides) {
    const int32_t edge = Fixture(0);
    // The end points are pixels relative to the instance at (0, 100), so the edge runs from x -100
    // to 100 at room y 100 and the ball at x 0 meets its middle.
    CallBuiltinNamed("physics_fixture_set_edge_shape", {Real(edge), Real(-100), Real(0), Real(100), Real(0)});
    EXPECT_GT(BallThroughLine(edge), 100.0f);
}

// The library's chains are one-sided; a reversed twin under the same fixture
// id closes the other side, and removing the id removes both.
TEST_F(PhysicsLibraryLayer, ChainsAreSolidFromBothSides) {
    // The order of the points decides which side of a library chain is the solid one. Running both
    // orders makes the ball meet the back of the scripted chain in one of the two passes, where
    // only the twin can stop it.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        const int32_t chain = Fixture(0);
        CallBuiltinNamed("physics_fixture_set_chain_shape", {Real(chain), Real(0)});
        const double xs[] = {-100, 0, 100};
        // Forwards the points go in as -100, 0, 100; reversed, the index 2 - i gives 100, 0, -100.
        for (int i = 0; i < 3; ++i)
            CallBuiltinNamed("physics_fixture_add_point", {Real(chain), Real(xs[reversed ? 2 - i : i]), Real(0)});
        EXPECT_GT(BallThroughLine(chain), 100.0f);
    }
    CInstance* holder = Place("obj_ground", 0, 0);
    const int32_t chain = Fixture(0);
    CallBuiltinNamed("physics_fixture_set_chain_shape", {Real(chain), Real(1)});
    for (const auto& p : {std::pair{0, 0}, {10, 0}, {10, 10}}) CallBuiltinNamed("physics_fixture_add_point", {Real(chain), Real(p.first), Real(p.second)});
    EXPECT_EQ(Bind(chain, holder), 0);
    int fixtures = 0;
    for (b2Fixture* f = BodyOf(holder)->GetFixtureList(); f != nullptr; f = f->GetNext()) ++fixtures;
    // The script sees one id, 0, while the body holds two library fixtures, the chain and its
    // twin. Code that walks a body's fixture list must expect both.
    EXPECT_EQ(fixtures, 2);
    // Removal goes by the id that Bind gave. If it stopped at the first match, the twin would stay
    // in the list as a solid chain, which the next check would show.
    EXPECT_TRUE(static_cast<CPhysicsObject*>(holder->PhysicsObject())->RemoveFixture(0));
    EXPECT_EQ(BodyOf(holder)->GetFixtureList(), nullptr);
}

TEST_F(PhysicsLibraryLayer, AnOpenChainsEndsContinueItsEndEdges) {
    const int32_t id = Fixture(0);
    CallBuiltinNamed("physics_fixture_set_chain_shape", {Real(id), Real(0)});
    for (const auto& p : {std::pair{0, 0}, {10, 0}, {20, 10}}) CallBuiltinNamed("physics_fixture_add_point", {Real(id), Real(p.first), Real(p.second)});
    CPhysicsFixture* fixture = CPhysicsFixture_Find(id);
    // The shape is finished directly, without a Bind, so that the chain can be read from the
    // fixture's own definition.
    fixture->FinishShape(Place("obj_ground", 0, 0));
    // The cast is unchecked and holds only because physics_fixture_set_chain_shape chose the shape
    // above.
    const auto* chain = static_cast<const b2ChainShape*>(fixture->def.shape);
    // Ten pixels are one metre here, so the first edge runs from (0, 0) to (1, 0). Continued
    // backwards by its own length it gives 2 * (0, 0) - (1, 0) = (-1, 0).
    EXPECT_FLOAT_EQ(chain->m_prevVertex.x, -1.0f);
    EXPECT_FLOAT_EQ(chain->m_prevVertex.y, 0.0f);
    // The last edge runs from (1, 0) to (2, 1), and one more step of it ends at 2 * (2, 1) - (1,
    // 0) = (3, 2).
    EXPECT_FLOAT_EQ(chain->m_nextVertex.x, 3.0f);
    EXPECT_FLOAT_EQ(chain->m_nextVertex.y, 2.0f);
}

TEST_F(PhysicsLibraryLayer, DebugFlagsAndColoursMapOntoTheLibrarys) {
    // The two sets of bits agree for shapes and joints only. Script bit 4 means centres of mass
    // but is the library's AABB bit, and 8 means AABBs but is its pair bit, so the value can't be
    // passed through. Bits without a counterpart, such as 16 and 32, are dropped, which the row
    // with all bits set checks too.
    struct Case {
        uint32_t script;
        uint32_t library;
    } cases[] = {{0, 0},  {1, b2Draw::e_shapeBit}, {2, b2Draw::e_jointBit}, {4, b2Draw::e_centerOfMassBit},
                 {8, b2Draw::e_aabbBit}, {16, 0}, {32, 0}, {64, b2Draw::e_pairBit},
                 {0xFFFFFFFF, b2Draw::e_shapeBit | b2Draw::e_jointBit | b2Draw::e_centerOfMassBit | b2Draw::e_aabbBit |
                                  b2Draw::e_pairBit}};
    for (const Case& c : cases) EXPECT_EQ(Physics_DebugFlagsFor(c.script), c.library) << c.script;
    // A full channel is 255, not 256 cut to 0.
    EXPECT_EQ(CPhysicsDebugRender_MakeColour(b2Color(1, 0.5f, 0)), 0x0080FFu);
    // Red is in the lowest byte, then green, then blue: 0.9 becomes 0xE6 at the bottom and the two
    // 0.7s become 0xB3 above it.
    EXPECT_EQ(CPhysicsDebugRender_MakeColour(b2Color(0.9f, 0.7f, 0.7f)), 0xB3B3E6u);
}

// Inputs the library asserts on, through the built-ins and the variables.
TEST_F(PhysicsLibraryLayer, NothingAScriptPassesAbortsTheProcess) {
    // These three bodies are shared by the cases and keep what earlier cases did to them, joints,
    // mass and density included. A case moved within the table therefore runs against a different
    // world.
    CInstance* a = Place("obj_box", 10, 10);
    Bind(Box(4, 4, 1), a);
    CInstance* b = Place("obj_box", 50, 10);
    Bind(Box(4, 4, 1), b);
    CInstance* wall = Place("obj_ground", 90, 10);
    Bind(Box(4, 4, 0), wall);
    // Each call places a new instance, so an accepted polygon is always fixture 0 and the result
    // tells a fallback (0) from a refusal (-1).
    auto polygon = [&](std::vector<std::pair<double, double>> points) {
        const int32_t id = Fixture(1);
        CallBuiltinNamed("physics_fixture_set_polygon_shape", {Real(id)});
        for (const auto& [x, y] : points) CallBuiltinNamed("physics_fixture_add_point", {Real(id), Real(x), Real(y)});
        return Bind(id, Place("obj_box", 200, 200));
    };
    auto chain = [&](bool loop, std::vector<std::pair<double, double>> points) {
        const int32_t id = Fixture(0);
        CallBuiltinNamed("physics_fixture_set_chain_shape", {Real(id), Real(loop)});
        for (const auto& [x, y] : points) CallBuiltinNamed("physics_fixture_add_point", {Real(id), Real(x), Real(y)});
        return Bind(id, Place("obj_ground", 200, 200));
    };
    auto id = [](CInstance* i) { return Real(i->i_id); };
    // An expected 0 from Bind stands for an input that is accepted through a fallback, -1 for one
    // that is refused. Cases without an expectation only have to get through their call and the
    // step after it.
    struct Case {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"collinear polygon", [&] { EXPECT_EQ(polygon({{0, 0}, {5, 0}, {10, 0}}), 0); }},
        {"repeated polygon points", [&] { EXPECT_EQ(polygon({{1, 1}, {1, 1}, {1, 1}, {1, 1}}), 0); }},
        {"NaN polygon point", [&] { polygon({{0, 0}, {kNaN, 0}, {10, 10}}); }},
        {"one-point chain", [&] { EXPECT_EQ(chain(false, {{0, 0}}), -1); }},
        {"repeated chain points", [&] { EXPECT_EQ(chain(false, {{0, 0}, {0, 0}}), -1); }},
        {"two-point loop", [&] { EXPECT_EQ(chain(true, {{0, 0}, {10, 0}}), -1); }},
        {"huge box", [&] {
             // A half size of 1e30 pixels is 1e29 metres. The area is then of the order of 1e58,
             // far above the float maximum of about 3.4e38, so no finite mass can come from it.
             const int32_t f = Box(1e30, 1e30, 1);
             EXPECT_EQ(Bind(f, Place("obj_box", 0, 0)), -1);
         }},
        {"huge density", [&] { EXPECT_EQ(Bind(Box(400, 400, 3e38), Place("obj_box", 0, 0)), -1); }},
        {"huge density later", [&] { CallBuiltinNamed("physics_set_density", {Real(0), Real(3e38)}, {.self = a}); }},
        {"negative density", [&] { CallBuiltinNamed("physics_set_density", {Real(0), Real(-1)}, {.self = a}); }},
        {"NaN density", [&] { CallBuiltinNamed("physics_fixture_set_density", {Real(Fixture(1)), Real(kNaN)}); }},
        {"negative damping", [&] {
             // Damping is kept with the fixture until Bind makes the body, and the library's body
             // constructor asserts that both dampings are finite and not negative. The bad values
             // must be gone by then, and the fixture still binds as usual.
             const int32_t f = Box(4, 4, 1);
             CallBuiltinNamed("physics_fixture_set_linear_damping", {Real(f), Real(-1)});
             CallBuiltinNamed("physics_fixture_set_angular_damping", {Real(f), Real(kNaN)});
             EXPECT_EQ(Bind(f, Place("obj_box", 0, 0)), 0);
         }},
        {"inertia below m c^2", [&] { CallBuiltinNamed("physics_mass_properties", {Real(1), Real(100), Real(0), Real(0.5)}, {.self = a}); }},
        {"NaN mass", [&] { CallBuiltinNamed("physics_mass_properties", {Real(kNaN), Real(0), Real(0), Real(1)}, {.self = a}); }},
        {"joint of a body with itself", [&] {
             // The library asserts that a joint's two bodies differ, so this has to be caught
             // before the joint is created; -1 is the id of no joint.
             EXPECT_EQ(CallBuiltinNamed("physics_joint_distance_create", {id(a), id(a), Real(0), Real(0), Real(1), Real(1), Real(0)}).real, -1);
         }},
        {"pulley ratio 0", [&] {
             EXPECT_EQ(CallBuiltinNamed("physics_joint_pulley_create", {id(a), id(b), Real(10), Real(0), Real(50), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0)}).real, -1);
         }},
        {"pulley anchor on its ground", [&] {
             CallBuiltinNamed("physics_joint_pulley_create", {id(a), id(b), Real(10), Real(10), Real(50), Real(0), Real(0), Real(0), Real(0), Real(0), Real(1), Real(0)});
         }},
        {"revolute lower above upper", [&] {
             // The lower limit is 50 and the upper -50, with the limit switched on. An id above 0
             // shows that the joint is made all the same, so swapped limits are not a reason for
             // refusal.
             EXPECT_GT(CallBuiltinNamed("physics_joint_revolute_create", {id(a), id(b), Real(30), Real(10), Real(50), Real(-50), Real(1), Real(0), Real(0), Real(0), Real(0)}).real, 0);
         }},
        {"prismatic without an axis", [&] {
             // The axis is (0, 0), which can't be normalised to a direction, so there is nothing
             // to slide along. The wheel joint below is refused for the same reason.
             EXPECT_EQ(CallBuiltinNamed("physics_joint_prismatic_create", {id(a), id(b), Real(30), Real(10), Real(0), Real(0), Real(0), Real(1), Real(0), Real(0), Real(0), Real(0), Real(0)}).real, -1);
         }},
        {"wheel without an axis", [&] {
             EXPECT_EQ(CallBuiltinNamed("physics_joint_wheel_create", {id(a), id(b), Real(30), Real(10), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0)}).real, -1);
         }},
        {"gear of static bodies", [&] {
             // Both revolute joints connect the static wall with another static body, so a gear
             // between them would have no dynamic body to turn. The joints themselves are made
             // first because the gear needs their ids.
             CInstance* c = Place("obj_ground", 0, 100);
             Bind(Box(4, 4, 0), c);
             const double j1 = CallBuiltinNamed("physics_joint_revolute_create", {id(wall), id(c), Real(90), Real(10), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0)}).real;
             const double j2 = CallBuiltinNamed("physics_joint_revolute_create", {id(c), id(wall), Real(0), Real(100), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0)}).real;
             EXPECT_EQ(CallBuiltinNamed("physics_joint_gear_create", {id(wall), id(c), Real(j1), Real(j2), Real(1)}).real, -1);
         }},
        {"friction joint with a negative maximum", [&] {
             // Bad values go in at creation and again on the finished joint. These are separate
             // ways into the library, and its setters assert on their own.
             const double j = CallBuiltinNamed("physics_joint_friction_create", {id(a), id(b), Real(30), Real(10), Real(-1), Real(kNaN), Real(0)}).real;
             CallBuiltinNamed("physics_joint_set_value", {Real(j), Real(24), Real(-5)});
         }},
        {"NaN joint value", [&] {
             const double j = CallBuiltinNamed("physics_joint_distance_create", {id(a), id(b), Real(10), Real(10), Real(50), Real(10), Real(0)}).real;
             CallBuiltinNamed("physics_joint_set_value", {Real(j), Real(15), Real(kNaN)});
             CallBuiltinNamed("physics_joint_set_value", {Real(j), Real(15), Real(0)});
         }},
        {"zero-length edge", [&] {
             const int32_t f = Fixture(0);
             // Both ends are (5, 5), which leaves the edge without a direction and so without a
             // normal.
             CallBuiltinNamed("physics_fixture_set_edge_shape", {Real(f), Real(5), Real(5), Real(5), Real(5)});
             EXPECT_EQ(Bind(f, Place("obj_ground", 0, 0)), -1);
         }},
        {"empty box and negative circle", [&] {
             // Sizes of zero or below still give a fixture, unlike the huge box above, which is
             // refused.
             EXPECT_EQ(Bind(Box(0, -3, 1), Place("obj_box", 0, 0)), 0);
             EXPECT_EQ(Bind(Circle(-4, 1), Place("obj_box", 0, 0)), 0);
         }},
        {"NaN position", [&] {
             CInstance* lost = Place("obj_box", 0, 0);
             // Writing the field directly gets the NaN past any setter, so Bind is the first to
             // meet it when it needs a position for the new body.
             lost->i_x = static_cast<float>(kNaN);
             EXPECT_EQ(Bind(Box(4, 4, 1), lost), -1);
             // These writes go to the body that the loop checks after its step. A NaN let into its
             // position or velocity would show up in i_x or i_y there.
             auto* object = static_cast<CPhysicsObject*>(a->PhysicsObject());
             Physics_Write(object, PhysicsQuantity::PositionX, kNaN);
             Physics_Write(object, PhysicsQuantity::LinearVelocityY, INFINITY);
             Physics_Write(object, PhysicsQuantity::Rotation, kNaN);
             Physics_Write(object, PhysicsQuantity::AngularVelocity, kNaN);
             Physics_Write(object, PhysicsQuantity::LinearDamping, -1);
             CallBuiltinNamed("physics_apply_force", {Real(kNaN), Real(0), Real(1), Real(1)}, {.self = a});
             CallBuiltinNamed("physics_world_gravity", {Real(kNaN), Real(0)});
         }},
        {"a ray of no length", [&] { CallBuiltinNamed("physics_raycast", {Real(10), Real(10), Real(10), Real(10), Real(-3)}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        // Some bad values do their harm only when the world is stepped, in the solver or the broad
        // phase, so each case is followed by a frame.
        Frames(1);
        // This stops at the first case that spoils the shared body, because the later cases would
        // fail for that reason and not for their own.
        ASSERT_TRUE(std::isfinite(a->i_x) && std::isfinite(a->i_y));
    }
}

// With assert reporting on, a refused input is also a runtime error.
TEST_F(PhysicsLibraryLayer, RefusalsAreReportedInDebugMode) {
    // This has to run before reporting is switched on: the refusal itself is the same, but it
    // leaves no message.
    EXPECT_FALSE(PhysicsGuard_Refuse("quiet"));
    EXPECT_EQ(LastErrorMessage(), "");
    Physics_EnableAssertReporting();
    CInstance* a = Place("obj_box", 10, 10);
    Bind(Box(4, 4, 1), a);
    // Clearing after the setup makes sure that the message read below comes from the joint call.
    ClearShownError();
    // The result is the same -1 as without reporting; the error comes on top of it and doesn't
    // replace it.
    EXPECT_EQ(CallBuiltinNamed("physics_joint_distance_create", {Real(a->i_id), Real(a->i_id), Real(0), Real(0), Real(1), Real(1), Real(0)}).real, -1);
    EXPECT_EQ(LastErrorMessage(), "A joint needs two different bodies");
}

}  // namespace
