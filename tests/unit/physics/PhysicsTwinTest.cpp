// The same scenes built through the runner (instances, fixtures and joints
// made by the built-ins, stepped by the world's frames) and in a plain
// Box2D program written here with the library alone, at 0.1 metres a pixel,
// one 1/60 s step a frame, 10 iterations and image angles turned into body
// angles: every frame the instances' x, y and image_angle equal the plain
// program's bodies in room units, to float precision.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <utility>
#include <vector>

#include "tests/support/RunnerTestEnv.h"
#include "tests/unit/physics/PhysicsTestWorld.h"

namespace {

const auto* const g_environment = AddRunnerTestEnvironment();

constexpr float kScale = 0.1f;

// The plain program: a world with the room's gravity, bodies placed as the
// room's instances are.
class PlainWorld {
public:
    PlainWorld() : world(b2Vec2(0, 10)) {}
    b2Body* Body(b2BodyType type, float x, float y, float imageAngle, const b2Shape& shape, float density) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(x * kScale, y * kScale);
        def.angle = imageAngle * -3.1415927f / 180.0f;
        b2Body* body = world.CreateBody(&def);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = density;
        fixture.friction = 0.2f;
        body->CreateFixture(&fixture);
        return body;
    }
    static b2PolygonShape Box(float halfWidth, float halfHeight) {
        b2PolygonShape box;
        box.SetAsBox(halfWidth * kScale, halfHeight * kScale);
        return box;
    }
    static b2CircleShape Circle(float radius) {
        b2CircleShape circle;
        circle.m_radius = radius * kScale;
        return circle;
    }
    void Step() { world.Step(1.0f / 60.0f, 10, 10); }

    b2World world;
};

class PhysicsTwin : public PhysicsTestWorld {
protected:
    // A runner instance and its plain twin, placed and shaped alike.
    CInstance* Pair(const char* object, b2BodyType type, float x, float y, float angle, int32_t fixture,
                    const b2Shape& shape, float density) {
        CInstance* instance = Place(object, x, y, angle);
        EXPECT_EQ(Bind(fixture, instance), 0);
        pairs.emplace_back(instance, plain.Body(type, x, y, angle, shape, density));
        return instance;
    }
    // Steps both for `frames` frames, comparing every pair after each.
    void Compare(int frames) {
        const float inverse = 1.0f / kScale;
        for (int frame = 1; frame <= frames; ++frame) {
            Frames(1);
            plain.Step();
            for (size_t i = 0; i < pairs.size(); ++i) {
                const auto& [instance, body] = pairs[i];
                SCOPED_TRACE("frame " + std::to_string(frame) + ", body " + std::to_string(i));
                ASSERT_FLOAT_EQ(instance->i_x, body->GetPosition().x * inverse);
                ASSERT_FLOAT_EQ(instance->i_y, body->GetPosition().y * inverse);
                float expected = body->GetAngle() * -180.0f / 3.1415927f;
                expected = std::fmod(expected, 360.0f);
                if (expected < 0) expected += 360.0f;
                float actual = std::fmod(instance->i_imageangle, 360.0f);
                if (actual < 0) actual += 360.0f;
                ASSERT_NEAR(actual, expected, 1e-3f);
            }
        }
    }
    double Joint(const char* builtin, std::vector<RValue> args) { return CallBuiltinNamed(builtin, std::move(args)).real; }

    PlainWorld plain;
    std::vector<std::pair<CInstance*, b2Body*>> pairs;
};

TEST_F(PhysicsTwin, AFreeFallMatchesTheLibraryAndTheClosedForm) {
    const b2PolygonShape box = PlainWorld::Box(8, 8);
    CInstance* falling = Pair("obj_box", b2_dynamicBody, 100, 20, 0, Box(8, 8, 1), box, 1);
    Compare(60);
    // y = g dt^2 n(n+1)/2 in metres, over the scale: 50.83 pixels after 60 frames.
    EXPECT_NEAR(falling->i_y - 20.0f, 10.0 / 3600.0 * 60 * 61 / 2 / 0.1, 1e-3);
}

TEST_F(PhysicsTwin, APileOfFiftyBoxesSettlesAsInTheLibrary) {
    const b2PolygonShape ground = PlainWorld::Box(320, 10);
    Pair("obj_ground", b2_staticBody, 320, 470, 0, Box(320, 10, 0), ground, 0);
    const b2PolygonShape box = PlainWorld::Box(8, 8);
    const int32_t fixture = Box(8, 8, 1);
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < 10; ++row)
            Pair("obj_box", b2_dynamicBody, 100.0f + column * 40 + (row % 2) * 3, 440.0f - row * 17,
                 static_cast<float>((row * 7 + column * 3) % 20), fixture, box, 1);
    Compare(180);
}

TEST_F(PhysicsTwin, APendulumOnARevoluteJointSwingsAsInTheLibrary) {
    const b2PolygonShape post = PlainWorld::Box(5, 5);
    CInstance* pivot = Pair("obj_ground", b2_staticBody, 200, 50, 0, Box(5, 5, 0), post, 0);
    const b2CircleShape ball = PlainWorld::Circle(8);
    CInstance* bob = Pair("obj_ball", b2_dynamicBody, 300, 50, 0, Circle(8, 1), ball, 1);
    EXPECT_GT(Joint("physics_joint_revolute_create",
                    {Real(pivot->i_id), Real(bob->i_id), Real(200), Real(50), Real(0), Real(0), Real(0), Real(0),
                     Real(0), Real(0), Real(0)}),
              0);
    b2RevoluteJointDef def;
    def.Initialize(pairs[0].second, pairs[1].second, b2Vec2(200 * kScale, 50 * kScale));
    plain.world.CreateJoint(&def);
    Compare(120);
}

TEST_F(PhysicsTwin, ARopeIsADistanceJointThatMaySlacken) {
    const b2PolygonShape post = PlainWorld::Box(5, 5);
    CInstance* pivot = Pair("obj_ground", b2_staticBody, 200, 50, 0, Box(5, 5, 0), post, 0);
    const b2CircleShape ball = PlainWorld::Circle(8);
    CInstance* bob = Pair("obj_ball", b2_dynamicBody, 260, 50, 0, Circle(8, 1), ball, 1);
    Joint("physics_joint_rope_create",
          {Real(pivot->i_id), Real(bob->i_id), Real(200), Real(50), Real(260), Real(50), Real(100), Real(0)});
    b2DistanceJointDef def;
    def.bodyA = pairs[0].second;
    def.bodyB = pairs[1].second;
    def.localAnchorA = def.bodyA->GetLocalPoint(b2Vec2(200 * kScale, 50 * kScale));
    def.localAnchorB = def.bodyB->GetLocalPoint(b2Vec2(260 * kScale, 50 * kScale));
    def.minLength = 0;
    def.maxLength = 100 * kScale;
    def.length = 100 * kScale;
    plain.world.CreateJoint(&def);
    Compare(150);
    // The rope held: the bob is no further than 100 pixels from the post,
    // where 2.5 s of free fall would have taken it 312 pixels down.
    EXPECT_LE(std::hypot(bob->i_x - 200, bob->i_y - 50), 100.5f);
    EXPECT_LT(bob->i_y, 151.0f);
}

TEST_F(PhysicsTwin, AMotorisedWheelDrivesItsChassisAsInTheLibrary) {
    const b2PolygonShape ground = PlainWorld::Box(300, 10);
    Pair("obj_ground", b2_staticBody, 300, 400, 0, Box(300, 10, 0), ground, 0);
    const b2PolygonShape chassisShape = PlainWorld::Box(20, 5);
    CInstance* chassis = Pair("obj_box", b2_dynamicBody, 300, 365, 0, Box(20, 5, 1), chassisShape, 1);
    const b2CircleShape wheelShape = PlainWorld::Circle(10);
    CInstance* wheel = Pair("obj_ball", b2_dynamicBody, 300, 380, 0, Circle(10, 1), wheelShape, 1);
    Joint("physics_joint_wheel_create", {Real(chassis->i_id), Real(wheel->i_id), Real(300), Real(380), Real(0),
                                         Real(1), Real(1), Real(50), Real(5), Real(4), Real(0.7), Real(0)});
    b2WheelJointDef def;
    def.Initialize(pairs[1].second, pairs[2].second, b2Vec2(300 * kScale, 380 * kScale), b2Vec2(0, 1));
    def.enableMotor = true;
    def.maxMotorTorque = 50;
    def.motorSpeed = 5;
    b2LinearStiffness(def.stiffness, def.damping, 4, 0.7f, def.bodyA, def.bodyB);
    plain.world.CreateJoint(&def);
    Compare(120);
    EXPECT_GT(chassis->i_x, 310.0f) << "the motor rolls the wheel and the chassis with it";
}

}  // namespace
