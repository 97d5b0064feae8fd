#pragma once
// An instance's body: the Box2D body, the offset of the instance's origin
// from the body's, the position before the last step, the category slot of
// its object and the per-body fixture ids (from 0) that scripts name.
#include <box2d/box2d.h>

#include <cstdint>
#include <map>

class CPhysicsWorld;

class CPhysicsObject {
public:
    CPhysicsObject(CPhysicsWorld* world, b2Body* body) : world(world), body(body) {}
    // Destroys the body's joints and the body; the caller deletes this.
    void Destroy();

    void SetPosition(float x, float y);
    void SetRotation(float degrees);
    void SetLinearVelocity(float vx, float vy);
    void SetAngularVelocity(float degreesPerSecond);
    void SetMassProperties(float mass, float cx, float cy, float inertia);
    void ApplyForce(float px, float py, float fx, float fy);
    void ApplyImpulse(float px, float py, float ix, float iy);
    void ApplyLocalForce(float px, float py, float fx, float fy);
    void ApplyLocalImpulse(float px, float py, float ix, float iy);
    void ApplyTorque(float torque);
    void ApplyAngularImpulse(float impulse);

    // Enters the fixture (and a chain's reversed twin, when given) under the
    // next per-body id.
    int32_t AddFixture(b2Fixture* fixture, b2Fixture* twin = nullptr);
    bool RemoveFixture(int32_t id);
    b2Fixture* FindFixture(int32_t id) const;
    float GetFriction(int32_t id) const;
    float GetDensity(int32_t id) const;
    float GetRestitution(int32_t id) const;
    void SetFriction(int32_t id, float value);
    void SetDensity(int32_t id, float value);
    void SetRestitution(int32_t id, float value);
    // The nearest hit of the ray (metres) on this body's fixtures.
    bool RayCast(const b2Vec2& from, const b2Vec2& to, float maxFraction, float* fraction, b2Vec2* normal) const;
    void DrawDebug(float factor) const;

    CPhysicsWorld* world;
    b2Body* body;
    float offsetX = 0, offsetY = 0;
    float previousX = 0, previousY = 0;
    int32_t categorySlot = -1;
    int32_t nextFixtureId = 0;
    // A per-body fixture: the library's fixture and, for a chain, its reversed twin.
    struct BodyFixture {
        b2Fixture* fixture;
        b2Fixture* twin;
    };
    std::map<int32_t, BodyFixture> fixtures;
};
