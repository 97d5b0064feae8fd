// The world's life: creation and copying, the frame's substeps, the two
// synchronisation passes and the teardown.
#include "Files/Physics/PhysicsWorld.h"

#include <cmath>

#include "Files/Instance/CInstance.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/EventType.h"
#include "Files/Physics/Physics.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"

namespace {
// A frame never takes more steps than this, whatever the update speed asks:
// an update speed of millions would otherwise hold the frame for good.
constexpr int32_t kMaxStepsPerFrame = 1000;

// A world's instances lose their physics objects before the world goes.
void ForgetInstanceBodies(b2World* world) {
    // The next body is read before the delete, so the walk does not rely on what the object's
    // destructor does. An object is deleted only if it still refers to this very body, and the
    // instance's pointer is cleared with it so that nothing follows freed memory.
    for (b2Body* body = world->GetBodyList(); body != nullptr;) {
        b2Body* next = body->GetNext();
        if (CInstance* instance = Physics_BodyInstance(body)) {
            auto* object = static_cast<CPhysicsObject*>(instance->PhysicsObject());
            if (object != nullptr && object->body == body) {
                delete object;
                instance->i_rare->i_physicsobject = nullptr;
            }
        }
        body = next;
    }
}
}  // namespace

CPhysicsWorld::CPhysicsWorld(int32_t speed, float worldScale) : CPhysicsWorld(speed, worldScale, b2Vec2(0, 10)) {}

// The contact stack is set up before the listener that InitCommon attaches, and the b2World must
// exist before InitCommon hands it to the particles.
CPhysicsWorld::CPhysicsWorld(int32_t speed, float worldScale, b2Vec2 gravity)
    : updateSpeed(speed), scale(worldScale) {
    CPhysicsContactStack_Init(contactStack);
    world = new b2World(gravity);
    InitCommon();
}

// Copies settings only: update speed, scale, gravity and iterations. Bodies, joints, particles and
// collision categories are not carried over, so the result is an empty world, owned by the caller.
CPhysicsWorld* CPhysicsWorld::CopyFrom(const CPhysicsWorld& definition) {
    auto* copy = new CPhysicsWorld(definition.updateSpeed, definition.scale, definition.world->GetGravity());
    copy->iterations = definition.iterations;
    return copy;
}

void CPhysicsWorld::InitCommon() {
    paused = false;
    currentContact = nullptr;
    // b2World stores only raw pointers to the listener, the filter and the debug drawer; this
    // class owns them and deletes them in its destructor.
    contactListener = new CRunnerContactListener(this);
    world->SetContactListener(contactListener);
    contactFilter = new CRunnerContactFilter(this);
    world->SetContactFilter(contactFilter);
    for (CollisionCategory& category : categories) category = CollisionCategory{};
    particles = new CPhysicsParticles(world);
    particles->SetGroupFreedListener(&CPhysicsWorld::ForgetParticleGroup, this);
    debugRender = new CPhysicsDebugRender(this);
    world->SetDebugDraw(debugRender);
}

// The order matters. The callbacks are detached before their objects are deleted, so the teardown
// cannot call into freed memory. Instances, joints and particles let go while the b2World is still
// alive, since deleting it frees every body, fixture and joint at once.
CPhysicsWorld::~CPhysicsWorld() {
    if (world != nullptr) {
        world->SetContactListener(nullptr);
        world->SetContactFilter(nullptr);
        delete contactListener;
        delete contactFilter;
        ForgetInstanceBodies(world);
        PhysicsJoint_ForgetWorld(this);
        // Freed groups are reported to this world's listener, so the particles go before
        // particleGroups is cleared.
        delete particles;
        particles = nullptr;
        particleGroups.clear();
        delete particleGroupShape;
        particleGroupShape = nullptr;
        delete world;
        world = nullptr;
    }
    delete debugRender;
    CPhysicsContactStack_Free(contactStack);
}

// Box2D does not integrate sleeping bodies, so without the wake-up a resting body would ignore the
// new gravity. Zero gravity gives a resting body nothing to react to, so sleepers are left alone.
void CPhysicsWorld::SetGravity(float x, float y) {
    world->SetGravity(b2Vec2(x, y));
    if (x == 0 && y == 0) return;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && !body->IsAwake()) body->SetAwake(true);
}

// One frame of physics. Paths advance even while the world is paused; all the rest, from the
// previous positions to the contact events, waits until it is resumed.
void CPhysicsWorld::Update(int32_t roomSpeed, bool pathsActive) {
    if (roomSpeed <= 0) return;
    if (pathsActive) SyncInstancesToBodies();
    if (paused) return;
    // Runs before the substeps, so the previous position is where the body stood at the start of
    // the frame. The next body is saved first because a marked instance's body is destroyed within
    // the loop.
    for (b2Body* body = world->GetBodyList(); body != nullptr;) {
        b2Body* next = body->GetNext();
        CInstance* instance = Physics_BodyInstance(body);
        auto* object = instance != nullptr ? static_cast<CPhysicsObject*>(instance->PhysicsObject()) : nullptr;
        if (object != nullptr) {
            if ((instance->m_Instflags & INSTFLAG_MARKED) != 0) {
                Physics_DestroyInstanceBody(instance);
            } else {
                object->previousX = body->GetPosition().x;
                object->previousY = body->GetPosition().y;
            }
        }
        body = next;
    }
    // The number of substeps this frame needs, possibly fractional. At update speed 60 and room
    // speed 40 it is 1.5: one step of 1/60 s and one of half that, together 1/40 s. An update
    // speed of 0 takes no step.
    float ratio = static_cast<float>(updateSpeed) / static_cast<float>(roomSpeed);
    if (ratio > 0) {
        const float dt = 1.0f / static_cast<float>(updateSpeed);
        int32_t steps = 0;
        do {
            const float step = ratio > 1 ? dt : dt * ratio;
            // Particles go first, so they collide with the bodies where the last substep left
            // them, and their impulses count in the body step that follows.
            particles->Step(step);
            world->Step(step, iterations, iterations);
            ratio -= 1;
        } while (ratio > 0 && ++steps < kMaxStepsPerFrame);
    }
    // b2World::Step clears forces by default; this call also drops them in a frame that took no
    // step, so they do not pile up.
    world->ClearForces();
    // Instances are moved before the contacts are dispatched, so that code run for a contact finds
    // them at their new places.
    SyncBodiesToInstances();
    DispatchContacts();
}

void CPhysicsWorld::SyncInstancesToBodies() {
    if (Run_Room == nullptr) return;
    for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr;) {
        CInstance* next = instance->i_next;
        if (instance->pPath == nullptr) {
            instance = next;
            continue;
        }
        auto* object = static_cast<CPhysicsObject*>(instance->PhysicsObject());
        if (instance->StepPath()) Perform_Event(instance, instance, EVENT_OTHER, EVENT_OTHER_END_OF_PATH);
        // The event may have taken the body away.
        object = static_cast<CPhysicsObject*>(instance->PhysicsObject());
        // Static and kinematic bodies follow their instance's path; a dynamic body is left to the
        // simulation, and SyncBodiesToInstances later overwrites its instance's position.
        if (object != nullptr && object->body->GetType() != b2_dynamicBody)
            object->SetPosition(instance->i_x * scale, instance->i_y * scale);
        instance = next;
    }
}

void CPhysicsWorld::SyncBodiesToInstances() {
    // A world of no size has nothing to show in room units.
    if (!(scale > 0) || !std::isfinite(scale)) return;
    const float inverse = 1.0f / scale;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CInstance* instance = Physics_BodyInstance(body);
        if (instance == nullptr) continue;
        auto* object = static_cast<CPhysicsObject*>(instance->PhysicsObject());
        const float a = body->GetAngle();
        float ox = 0, oy = 0;
        // The offset is in room units, as it is added after scaling, and turns with the body: an
        // offset of (10, 0) at a quarter turn becomes (0, 10).
        if (object != nullptr && (object->offsetX != 0 || object->offsetY != 0)) {
            const float c = std::cos(a), s = std::sin(a);
            ox = object->offsetX * c - object->offsetY * s;
            oy = object->offsetX * s + object->offsetY * c;
        }
        instance->i_x = body->GetPosition().x * inverse + ox;
        instance->i_y = body->GetPosition().y * inverse + oy;
        // The sign flips as radians become degrees: a body angle of half pi gives an image angle
        // of -90.
        instance->SetImageAngle(a * -180.0f / kPhysicsPi);
        instance->m_Instflags |= INSTFLAG_BBOX_DIRTY;
        Collision_MarkInstanceDirty(instance);
    }
}

// The contact stack must forget the fixtures first, because b2World::DestroyBody frees them with
// the body. Clearing the pointer makes a second call do nothing. Box2D forbids this call while the
// world is stepping.
void CPhysicsWorld::DestroyBody(CPhysicsObject* object) {
    if (object == nullptr || object->body == nullptr) return;
    for (b2Fixture* f = object->body->GetFixtureList(); f != nullptr; f = f->GetNext())
        CPhysicsContactStack_ForgetFixture(this, f);
    world->DestroyBody(object->body);
    object->body = nullptr;
}

// Null when no room is running or the room has no physics, so callers must check.
CPhysicsWorld* Physics_CurrentWorld() { return Run_Room != nullptr ? Run_Room->m_pPhysicsWorld : nullptr; }

bool Physics_RoomHasWorld(CRoom* room) { return room != nullptr && room->m_pPhysicsWorld != nullptr; }

CPhysicsWorld* Physics_CreateDefinitionWorld(int32_t speed, float worldScale, float gravityX, float gravityY) {
    auto* world = new CPhysicsWorld(speed, worldScale);
    // Replaces the (0, 10) that the two-argument constructor starts with.
    world->SetGravity(gravityX, gravityY);
    return world;
}

CPhysicsWorld* Physics_CopyWorld(const CPhysicsWorld* definition) {
    // A null definition gives a null world, so a room without physics stays without it.
    return definition != nullptr ? CPhysicsWorld::CopyFrom(*definition) : nullptr;
}

void Physics_DeleteWorld(CPhysicsWorld* world) { delete world; }

void Physics_UpdateWorld(CPhysicsWorld* world, int32_t roomSpeed, bool pathsActive) {
    if (world != nullptr) world->Update(roomSpeed, pathsActive);
}

// Does nothing for an instance without a physics object, so it can be called again after the body
// is gone.
void Physics_DestroyInstanceBody(CInstance* instance) {
    if (instance == nullptr) return;
    auto* object = static_cast<CPhysicsObject*>(instance->PhysicsObject());
    if (object == nullptr) return;
    // Cleared before the body is destroyed, so anything that looks at the instance during the
    // teardown finds no half-destroyed object.
    instance->i_rare->i_physicsobject = nullptr;
    object->Destroy();
    delete object;
}

void Physics_FreeAll() {
    CPhysicsFixture_FreeTable();
    PhysicsJoint_FreeTable();
}
