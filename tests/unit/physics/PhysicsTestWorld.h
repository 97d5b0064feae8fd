#pragma once
// A loaded game with physics objects, a current room with a physics world of
// scale 0.1 and update speed 60 (gravity (0, 10)), and helpers that place
// instances and bind box and circle fixtures through the built-ins, as a
// script does. Objects: obj_ground, obj_box and obj_ball, where obj_box has
// collision events with all three, obj_ball with obj_ground, and obj_loner
// none; obj_sensor meets obj_box.
#include <string>
#include <utility>

#include "Files/Instance/CInstance.h"
#include "Files/Physics/Physics.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/CaptureConsole.h"
#include "tests/support/InstanceWorld.h"
#include "tests/support/LoadedGameTest.h"
#include "tests/support/ValueMakers.h"

inline constexpr const char* kPhysicsTestGame = R"(
[object obj_ground]
physics = on
[object obj_box]
[object obj_ball]
[object obj_loner]
[object obj_sensor]
[event obj_box collision obj_ground code = none]
[event obj_box collision obj_box code = none]
[event obj_box collision obj_ball code = none]
[event obj_ball collision obj_ground code = none]
[event obj_sensor collision obj_box code = none]
)";

class PhysicsTestWorld : public LoadedGameTest {
protected:
    explicit PhysicsTestWorld(std::string game = kPhysicsTestGame)
        : LoadedGameTest({.objects = true, .showErrors = true}), m_game(std::move(game)) {}
    void SetUp() override {
        ASSERT_TRUE(Load(m_game)) << output;
        room = new InstanceWorld(true);
        world = new CPhysicsWorld(60, 0.1f);
        Run_Room->m_pPhysicsWorld = world;
        ClearShownError();
    }
    void TearDown() override {
        delete room;
        // The definitions go with the test; their ids go on counting.
        Physics_FreeAll();
        LoadedGameTest::TearDown();
    }

    CInstance* Place(const char* object, float x, float y, float angle = 0) {
        CInstance* instance = room->AddInstance(nextId++, Object_FindByName(object));
        instance->i_x = x;
        instance->i_y = y;
        instance->SetImageAngle(angle);
        return instance;
    }
    // A fixture definition made and set up through the built-ins; its id.
    int32_t Fixture(double density, double friction = 0.2, double restitution = 0) {
        const int32_t id = static_cast<int32_t>(CallBuiltinNamed("physics_fixture_create", {}).real);
        CallBuiltinNamed("physics_fixture_set_density", {Real(id), Real(density)});
        CallBuiltinNamed("physics_fixture_set_friction", {Real(id), Real(friction)});
        CallBuiltinNamed("physics_fixture_set_restitution", {Real(id), Real(restitution)});
        return id;
    }
    int32_t Box(double halfWidth, double halfHeight, double density) {
        const int32_t id = Fixture(density);
        CallBuiltinNamed("physics_fixture_set_box_shape", {Real(id), Real(halfWidth), Real(halfHeight)});
        return id;
    }
    int32_t Circle(double radius, double density) {
        const int32_t id = Fixture(density);
        CallBuiltinNamed("physics_fixture_set_circle_shape", {Real(id), Real(radius)});
        return id;
    }
    // physics_fixture_bind(fixture, instance) from the instance itself.
    double Bind(int32_t fixture, CInstance* instance) {
        return CallBuiltinNamed("physics_fixture_bind", {Real(fixture), Real(instance->i_id)}, {.self = instance}).real;
    }
    static b2Body* BodyOf(CInstance* instance) {
        auto* object = static_cast<CPhysicsObject*>(instance->PhysicsObject());
        return object != nullptr ? object->body : nullptr;
    }
    void Frames(int count, int32_t roomSpeed = 60) {
        for (int i = 0; i < count; ++i) world->Update(roomSpeed, false);
    }

    InstanceWorld* room = nullptr;
    CPhysicsWorld* world = nullptr;
    int32_t nextId = 100001;

private:
    std::string m_game;
};
