#pragma once
// One room's physics: the Box2D world with its scale between room units and
// metres, the substepping of a frame, the two synchronisation passes between
// bodies and instances, the 32 collision categories and the contacts recorded
// during a frame's steps, which become the instances' collision events.
//
// Invariants: the contact listener, the contact filter and the debug renderer
// are installed in `world` for the world's whole life and point back here;
// every body's user data is the CInstance that owns it (or 0), and that
// instance's physics object holds the body.
#include <box2d/box2d.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Files/Physics/PhysicsContacts.h"
#include "Files/Physics/PhysicsDebugDraw.h"
#include "Files/Physics/PhysicsParticles.h"

class CInstance;
class IBuffer;
class CPhysicsFixture;
class CPhysicsObject;
struct CPhysicsJoint;

// One of the 32 category slots: the object (or the ancestor standing for it)
// that owns it and the bits its fixtures carry and accept. The packaged
// library keeps 16-bit filters, so the slot index rides in each fixture's
// user data and CRunnerContactFilter applies these 32-bit bits.
struct CollisionCategory {
    int32_t owner = -1;
    int64_t categoryBits = 0;
    int64_t maskBits = 0;
};
constexpr int kCollisionCategoryCount = 32;

class CPhysicsWorld {
public:
    CPhysicsWorld(int32_t updateSpeed, float scale);
    // A live room's world from its definition's: update speed, iterations,
    // scale and the current gravity; unpaused, every category free.
    static CPhysicsWorld* CopyFrom(const CPhysicsWorld& definition);
    ~CPhysicsWorld();
    CPhysicsWorld(const CPhysicsWorld&) = delete;
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    void Update(int32_t roomSpeed, bool pathsActive);
    void SetGravity(float x, float y);
    void SyncInstancesToBodies();
    void SyncBodiesToInstances();
    void DispatchContacts();

    // Binds a fixture definition to the instance (Box2D units from room
    // units by `scale`); the per-body fixture id, -1 without a shape.
    int32_t CreateFixture(CPhysicsFixture* fixture, CInstance* instance, bool offsetMovesBody, float ox, float oy);
    int32_t AssignCollisionCategory(int32_t objectIndex);
    void DestroyBody(CPhysicsObject* object);
    void DrawDebug(uint32_t scriptFlags);

    // Particle groups (PhysicsParticleGroups.cpp), in metres and radians.
    // The definition and its shape stay between the calls and after an end;
    // a group id is a slot of `particleGroups`, emptied when the group goes.
    void BeginParticleGroup(const ParticleGroupDef& def);
    void SetParticleGroupCircle(float radius);
    void SetParticleGroupBox(float halfWidth, float halfHeight);
    void SetParticleGroupPolygon();
    void AddParticleGroupPoint(b2Vec2 point);
    // The new group's id, or -1 when the shape makes no group.
    int32_t EndParticleGroup();
    CPhysicsParticleGroup* ParticleGroup(int32_t id) const;
    void JoinParticleGroups(int32_t a, int32_t b);
    void DeleteParticleGroup(int32_t id);

    // Particle data (PhysicsParticleData.cpp): the values the data flags
    // select for particles [start, end), in room units, at the buffer's
    // position, which is put back after; nothing unless 0 <= start < count
    // and start <= end <= count.
    void WriteParticleData(IBuffer* buffer, uint32_t dataFlags, int32_t start, int32_t end);

    // Particle drawing (PhysicsParticleDraw.cpp) with a sprite frame, in room
    // units: every particle whose flags are 0 or share a bit with the type
    // mask, and whose category matches (0 for all). The plain form draws the
    // frame unscaled in each particle's colour, in batch chunks of at most
    // MaxBatchVertices() / 6 particles; the extended form scales, turns
    // (degrees, counter-clockwise on screen; below 0.001 radians not at all)
    // and colours every quad alike. Nothing is drawn without a sprite, frame
    // or texture; a frame's crop of 0 is drawn as 1 and kept so.
    void DrawParticles(uint32_t typeMask, int32_t category, int32_t sprite, int32_t subimage);
    void DrawParticlesExt(uint32_t typeMask, int32_t category, int32_t sprite, int32_t subimage, float xScale,
                          float yScale, float angle, uint32_t colour, float alpha);

    // Joints (PhysicsJoint.cpp): the new joint's id.
    int32_t CreateJoint(const b2JointDef& def, int32_t kind);
    bool DestroyJoint(int32_t id);

    // The category slot in a fixture's user data: slot + 1, 0 for none.
    static void SetFixtureSlot(b2Fixture* fixture, int32_t slot);
    static int32_t FixtureSlot(const b2Fixture* fixture);
    bool SlotsCollide(int32_t slotA, int32_t slotB) const;

    CPhysicsContactStack contactStack;
    // The record whose events are running (popped, so outside the stack's count).
    PhysicsContactRecord* currentContact = nullptr;
    b2World* world = nullptr;
    // The world's particles, stepped before the bodies in every substep.
    CPhysicsParticles* particles = nullptr;
    ParticleGroupDef particleGroupDef;
    b2Shape* particleGroupShape = nullptr;
    std::vector<CPhysicsParticleGroup*> particleGroups;
    CPhysicsDebugRender* debugRender = nullptr;
    CRunnerContactListener* contactListener = nullptr;
    CRunnerContactFilter* contactFilter = nullptr;
    int32_t updateSpeed = 0;
    int32_t iterations = 10;
    float scale = 0;
    bool paused = false;
    CollisionCategory categories[kCollisionCategoryCount];

private:
    // The slot each object was given (or -1 for an object with no
    // collision event), so that a room start asks the pair set once per
    // object, not once per body.
    std::unordered_map<int32_t, int32_t> m_slotOfObject;
    explicit CPhysicsWorld(int32_t updateSpeed, float scale, b2Vec2 gravity);
    void InitCommon();
    void RefilterSlotFixtures();
    static void ForgetParticleGroup(void* world, CPhysicsParticleGroup* group);
};

// The world of the current room, or null.
CPhysicsWorld* Physics_CurrentWorld();

// A body's instance from its user data, or null.
inline CInstance* Physics_BodyInstance(const b2Body* body) {
    return body != nullptr ? reinterpret_cast<CInstance*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}

// Pi as the angle conversions use it, in single precision: a body's angle in
// radians is the negated image angle in degrees times pi / 180 (rooms have y
// downwards and image_angle turns counter-clockwise on screen).
constexpr float kPhysicsPi = 3.1415927f;
