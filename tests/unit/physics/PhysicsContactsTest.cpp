// Contacts into collision events: sensors once when they begin, solved
// contacts every step merged per fixture pair into one record of up to 8
// manifolds, records dispatched last first with A's event before B's, and
// the collision points the variables read while the events run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Physics/Physics.h"
#include "Files/Physics/PhysicsContacts.h"
#include "tests/unit/physics/PhysicsTestWorld.h"

namespace {

// "self>other points" for every collision event, from the events' code.
std::vector<std::string> g_events;
CPhysicsWorld* g_world = nullptr;
bool g_removeInEvent = false;
bool g_destroyInEvent = false;
bool g_dropBodyInEvent = false;

void F_LogCollision(RValue&, CInstance* self, CInstance* other, int, RValue*) {
    g_events.push_back(std::to_string(self->i_id) + ">" + std::to_string(other->i_id) + " " +
                       std::to_string(Physics_GetCollisionPointCount(g_world, self)));
    if (g_destroyInEvent && self->i_objectindex == Object_FindByName("obj_box"))
        CallBuiltinNamed("instance_destroy", {}, {.self = self});
    // What an object change does to the body: it goes at once.
    if (g_dropBodyInEvent) Physics_DestroyInstanceBody(other);
    if (g_removeInEvent) {
        auto* object = static_cast<CPhysicsObject*>(self->PhysicsObject());
        object->RemoveFixture(1);
    }
}

constexpr const char* kGame = R"(
[object obj_ground]
physics = on
[object obj_box]
[object obj_sensor]
[event obj_box collision obj_ground]
    call.i log_collision 0
    popz.v
[event obj_ground collision obj_box]
    call.i log_collision 0
    popz.v
[event obj_sensor collision obj_box]
    call.i log_collision 0
    popz.v
[event obj_box collision obj_sensor]
    call.i log_collision 0
    popz.v
)";

class PhysicsContacts : public PhysicsTestWorld {
protected:
    PhysicsContacts() : PhysicsTestWorld(kGame) { builtins.emplace_back("log_collision", F_LogCollision); }
    void SetUp() override {
        PhysicsTestWorld::SetUp();
        g_world = world;
        g_events.clear();
        g_removeInEvent = false;
        g_destroyInEvent = false;
        g_dropBodyInEvent = false;
    }
    // A 16-pixel box resting on a wide ground, both awake.
    std::pair<CInstance*, CInstance*> BoxOnGround() {
        CInstance* ground = Place("obj_ground", 200, 200);
        Bind(Box(100, 10, 0), ground);
        CInstance* box = Place("obj_box", 200, 181.9f);
        Bind(Box(8, 8, 1), box);
        return {ground, box};
    }
};

TEST_F(PhysicsContacts, TouchingBodiesRaiseAPairOfEventsEveryFrame) {
    auto [ground, box] = BoxOnGround();
    Frames(3);
    // Fixture A of the library's contact is the ground here (the older proxy).
    const std::string a = std::to_string(ground->i_id), b = std::to_string(box->i_id);
    EXPECT_EQ(g_events, (std::vector<std::string>{a + ">" + b + " 2", b + ">" + a + " 2", a + ">" + b + " 2",
                                                  b + ">" + a + " 2", a + ">" + b + " 2", b + ">" + a + " 2"}));
    g_events.clear();
    Frames(1);
    EXPECT_EQ(Physics_GetCollisionPointCount(world, box), 0) << "outside an event there are no points";
}

TEST_F(PhysicsContacts, SubstepsOfOneFrameShareOneRecord) {
    BoxOnGround();
    world->updateSpeed = 120;
    Frames(1);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].substr(g_events[0].size() - 2), " 4") << "two manifolds of two points";
    // Nine steps give nine manifolds: the ninth is dropped with a warning.
    g_events.clear();
    world->updateSpeed = 540;
    RunnerConsoleCapture console;
    Frames(1);
    EXPECT_EQ(console.text, "WARNING: Too many manifolds in collision\n");
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].substr(g_events[0].size() - 3), " 16");
}

TEST_F(PhysicsContacts, ASensorRaisesOnePairWithNoPointsWhenItBegins) {
    CInstance* sensor = Place("obj_sensor", 200, 200);
    const int32_t fixture = Box(20, 20, 0);
    CallBuiltinNamed("physics_fixture_set_sensor", {Real(fixture), Real(1)});
    Bind(fixture, sensor);
    CInstance* box = Place("obj_box", 200, 200);
    Bind(Box(8, 8, 1), box);
    world->SetGravity(0, 0);
    Frames(5);
    const std::string s = std::to_string(sensor->i_id), b = std::to_string(box->i_id);
    EXPECT_EQ(g_events, (std::vector<std::string>{s + ">" + b + " 0", b + ">" + s + " 0"}));
}

TEST_F(PhysicsContacts, RecordsAreDispatchedLastFirst) {
    CInstance* ground = Place("obj_ground", 200, 200);
    Bind(Box(200, 10, 0), ground);
    CInstance* left = Place("obj_box", 100, 181.9f);
    CInstance* right = Place("obj_box", 300, 181.9f);
    const int32_t fixture = Box(8, 8, 1);
    Bind(fixture, left);
    Bind(fixture, right);
    Frames(1);
    ASSERT_EQ(g_events.size(), 4u);
    // The library solves the contacts in its contact list order, newest first;
    // whichever came first in the step is dispatched last.
    const std::string first = g_events[0].substr(g_events[0].find('>') + 1, 6);
    const std::string last = g_events[2].substr(g_events[2].find('>') + 1, 6);
    EXPECT_NE(first, last);
    // A's event, then B's, for each record.
    EXPECT_EQ(g_events[0].substr(0, 6), g_events[1].substr(7, 6));
}

TEST_F(PhysicsContacts, AFixtureRemovedByAnEventIsSkippedInTheRecordsStillWaiting) {
    CInstance* box = BoxOnGround().second;
    // The box gets a second fixture that also rests on the ground.
    Bind(Box(8, 8, 1), box);
    Frames(1);
    const size_t both = g_events.size();
    EXPECT_EQ(both, 4u) << "a record for each of the box's fixtures";
    g_events.clear();
    g_removeInEvent = true;
    Frames(1);
    EXPECT_LT(g_events.size(), both);
}

// A collision event that destroys its instance: the other records naming it
// wait unheard, and the instance loses its body before the next step.
TEST_F(PhysicsContacts, AnInstanceDestroyedInItsEventLosesItsBodyAndItsLaterEvents) {
    CInstance* ground = Place("obj_ground", 200, 200);
    Bind(Box(200, 10, 0), ground);
    CInstance* box = Place("obj_box", 200, 181.9f);
    Bind(Box(8, 8, 1), box);
    Bind(Box(8, 8, 1), box);  // a second fixture: a second record with the ground
    g_destroyInEvent = true;
    Frames(1);
    // The first record's pair of events, the box's destroying it; the second
    // record is skipped.
    EXPECT_EQ(g_events.size(), 2u);
    Frames(1);
    EXPECT_EQ(box->PhysicsObject(), nullptr);
    EXPECT_EQ(g_events.size(), 2u);
}

// A's event takes B's body away: B's event still runs (both instances were
// taken before), but its record no longer names B's fixture.
TEST_F(PhysicsContacts, ABodyDestroyedByTheFirstEventOfARecordLeavesTheSecondWithoutPoints) {
    auto [ground, box] = BoxOnGround();
    g_dropBodyInEvent = true;
    Frames(1);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[1].back(), '0');
    EXPECT_TRUE(ground->PhysicsObject() == nullptr || box->PhysicsObject() == nullptr);
    Frames(2);
}

TEST_F(PhysicsContacts, CollisionPointsAreInRoomUnitsWithTheManifoldsNormal) {
    PhysicsContactRecord record;
    CInstance* ground = Place("obj_ground", 0, 0);
    Bind(Box(10, 10, 0), ground);
    CInstance* box = Place("obj_box", 0, 0);
    Bind(Box(10, 10, 1), box);
    record.fixtureA = BodyOf(ground)->GetFixtureList();
    record.fixtureB = BodyOf(box)->GetFixtureList();
    record.manifoldCount = 2;
    record.manifolds[0].pointCount = 2;
    record.manifolds[1].pointCount = 2;
    record.worldManifolds[0] = {b2Vec2(0, 1), {b2Vec2(1, 2), b2Vec2(3, 4)}};
    record.worldManifolds[1] = {b2Vec2(1, 0), {b2Vec2(5, 6), b2Vec2(7, 8)}};
    world->currentContact = &record;
    struct Case {
        int32_t index;
        bool found;
        float x, y, nx, ny;
    } cases[] = {{0, true, 10, 20, 0, 1}, {1, true, 30, 40, 0, 1}, {2, true, 50, 60, 1, 0},
                 {3, true, 70, 80, 1, 0}, {4, false, 0, 0, 0, 0},  {-1, false, 0, 0, 0, 0}};
    EXPECT_EQ(Physics_GetCollisionPointCount(world, box), 4);
    for (const Case& c : cases) {
        float x = 0, y = 0, nx = 0, ny = 0;
        EXPECT_EQ(Physics_GetCollisionPoint(world, box, c.index, &x, &y), c.found) << c.index;
        EXPECT_EQ(Physics_GetCollisionNormal(world, ground, c.index, &nx, &ny), c.found) << c.index;
        if (!c.found) continue;
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
        EXPECT_EQ(nx, c.nx);
        EXPECT_EQ(ny, c.ny);
    }
    CInstance* stranger = Place("obj_box", 0, 0);
    EXPECT_EQ(Physics_GetCollisionPointCount(world, stranger), 0);
    world->currentContact = nullptr;
}

}  // namespace
