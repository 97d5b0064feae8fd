#pragma once
// The contacts a frame's steps report: merged per fixture pair into records
// of up to 8 manifolds, dispatched after the last step as one collision event
// for each of the two instances, and read by the phy_collision variables
// while those events run.
#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

class CInstance;
class CPhysicsWorld;

constexpr int kMaxRecordManifolds = 8;

struct PhysicsWorldManifold {
    b2Vec2 normal;
    b2Vec2 points[b2_maxManifoldPoints];
};

struct PhysicsContactRecord {
    int32_t manifoldCount = 0;
    b2Fixture* fixtureA = nullptr;
    b2Fixture* fixtureB = nullptr;
    b2Manifold manifolds[kMaxRecordManifolds];
    PhysicsWorldManifold worldManifolds[kMaxRecordManifolds];
};

// Records in one block that only grows (by 10), so that frames allocate
// nothing once it is large enough; a pop returns a pointer into the block,
// valid until the next push.
struct CPhysicsContactStack {
    PhysicsContactRecord* records = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    // Open-addressed index of the records by fixture pair (-1 empty), twice
    // the capacity in size, so that a frame with many touching pairs finds
    // each pair's record at once rather than by a walk over all of them.
    std::vector<int32_t> index;
};

void CPhysicsContactStack_Init(CPhysicsContactStack& stack);
void CPhysicsContactStack_Free(CPhysicsContactStack& stack);
void CPhysicsContactStack_Push(CPhysicsWorld* world, b2Contact* contact);
PhysicsContactRecord* CPhysicsContactStack_Pop(CPhysicsWorld* world);
// Clears the fixture from every waiting record and from the one being dispatched.
void CPhysicsContactStack_ForgetFixture(CPhysicsWorld* world, const b2Fixture* fixture);

// Sensors are recorded when they begin touching, solved contacts after every
// solve; contacts between objects without a collision event for each other
// are left out, as no event could come of them.
class CRunnerContactListener : public b2ContactListener {
public:
    explicit CRunnerContactListener(CPhysicsWorld* owner) : m_world(owner) {}
    void BeginContact(b2Contact* contact) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

private:
    CPhysicsWorld* m_world;
};

// The 32-bit categories of the world's slots and the library's group rule.
class CRunnerContactFilter : public b2ContactFilter {
public:
    explicit CRunnerContactFilter(CPhysicsWorld* owner) : m_world(owner) {}
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;

private:
    CPhysicsWorld* m_world;
};

int32_t Physics_GetCollisionPointCount(const CPhysicsWorld* world, const CInstance* instance);
bool Physics_GetCollisionPoint(const CPhysicsWorld* world, const CInstance* instance, int32_t index, float* x,
                               float* y);
bool Physics_GetCollisionNormal(const CPhysicsWorld* world, const CInstance* instance, int32_t index, float* x,
                                float* y);
