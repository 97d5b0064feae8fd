// The body operations scripts and the physics variables use.
#include "Files/Physics/PhysicsObject.h"

#include <cmath>

#include "Files/Physics/PhysicsGuards.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {
void Wake(b2Body* body) {
    if (!body->IsAwake()) body->SetAwake(true);
}
}  // namespace

// Joints go first and by way of DestroyJoint, so that their wrappers leave the joint table; the
// library would free them along with the body and leave the table naming dead joints.
void CPhysicsObject::Destroy() {
    if (body != nullptr && world != nullptr && world->world != nullptr) {
        // Destroying a joint may take a gear joint with it, which can be the
        // next edge of this very body: the walk starts again from the head.
        for (bool destroyed = true; destroyed;) {
            destroyed = false;
            for (b2JointEdge* edge = body->GetJointList(); edge != nullptr && !destroyed; edge = edge->next) {
                if (CPhysicsJoint* joint = PhysicsJoint_FindByB2Joint(edge->joint))
                    destroyed = world->DestroyJoint(joint->id);
            }
        }
        world->DestroyBody(this);
    }
    // Cleared even when the world is already gone, so no fixture pointer outlives the body here
    // and a second call finds nothing to destroy.
    body = nullptr;
    fixtures.clear();
}

void CPhysicsObject::SetPosition(float x, float y) {
    if (!Physics_Finite(x) || !Physics_Finite(y)) {
        PhysicsGuard_Refuse("A physics body's position must be finite");
        return;
    }
    body->SetTransform(b2Vec2(x, y), body->GetAngle());
    Wake(body);
}

void CPhysicsObject::SetRotation(float degrees) {
    // The test follows the conversion, so a finite angle that overflows when multiplied by pi is
    // refused as well. 90 degrees become 1.5708.
    const float angle = degrees * kPhysicsPi / 180.0f;
    if (!Physics_Finite(angle)) {
        PhysicsGuard_Refuse("A physics body's rotation must be finite");
        return;
    }
    body->SetTransform(body->GetPosition(), angle);
    Wake(body);
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy) {
    if (!Physics_Finite(vx) || !Physics_Finite(vy)) {
        PhysicsGuard_Refuse("A physics body's velocity must be finite");
        return;
    }
    // The library ignores a velocity given to a static body, so the body is made kinematic first.
    // A velocity of 0 leaves a static body static, and does not turn a kinematic one back.
    if ((vx != 0 || vy != 0) && body->GetType() == b2_staticBody) body->SetType(b2_kinematicBody);
    body->SetLinearVelocity(b2Vec2(vx, vy));
    Wake(body);
}

void CPhysicsObject::SetAngularVelocity(float degreesPerSecond) {
    const float w = degreesPerSecond * kPhysicsPi / 180.0f;
    if (!Physics_Finite(w)) {
        PhysicsGuard_Refuse("A physics body's angular velocity must be finite");
        return;
    }
    body->SetAngularVelocity(w);
    Wake(body);
}

// The inertia is taken about the body's origin. With mass 2 and centre (1, 0), the offset accounts
// for 2 * 1 = 2 of it, so an inertia of 3 leaves 1 and passes, while 2 leaves 0 and is refused.
void CPhysicsObject::SetMassProperties(float mass, float cx, float cy, float inertia) {
    b2MassData data;
    data.mass = mass;
    data.center.Set(cx, cy);
    data.I = inertia;
    // The library keeps the inertia about the centre, I - m |c|^2, and
    // aborts when that is not above 0; a mass of 0 or less becomes 1.
    const float effectiveMass = mass > 0 ? mass : 1.0f;
    if (!Physics_Finite(mass) || !Physics_Finite(inertia) || !PhysicsGuard_MassInRange(data) ||
        (inertia > 0 && !body->IsFixedRotation() && !(inertia - effectiveMass * b2Dot(data.center, data.center) > 0))) {
        PhysicsGuard_Refuse("physics_mass_properties: the inertia must exceed mass times the squared distance of "
                            "the centre of mass");
        return;
    }
    body->SetMassData(&data);
}

// Point and force are in world axes. Values that are not finite are dropped without a report; the
// last argument wakes the body.
void CPhysicsObject::ApplyForce(float px, float py, float fx, float fy) {
    if (!Physics_Finite(b2Vec2(px, py)) || !Physics_Finite(b2Vec2(fx, fy))) return;
    body->ApplyForce(b2Vec2(fx, fy), b2Vec2(px, py), true);
}

// An impulse changes the velocity at once, where a force acts over the next step.
void CPhysicsObject::ApplyImpulse(float px, float py, float ix, float iy) {
    if (!Physics_Finite(b2Vec2(px, py)) || !Physics_Finite(b2Vec2(ix, iy))) return;
    body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(px, py), true);
}

// The force is only turned by the body's angle; the point is turned and moved. For a body at (10,
// 0) turned 90 degrees, force (1, 0) becomes (0, 1) and point (1, 0) becomes (10, 1).
void CPhysicsObject::ApplyLocalForce(float px, float py, float fx, float fy) {
    const b2Vec2 f = b2Mul(body->GetTransform().q, b2Vec2(fx, fy));
    const b2Vec2 p = b2Mul(body->GetTransform(), b2Vec2(px, py));
    ApplyForce(p.x, p.y, f.x, f.y);
}

void CPhysicsObject::ApplyLocalImpulse(float px, float py, float ix, float iy) {
    const b2Vec2 i = b2Mul(body->GetTransform().q, b2Vec2(ix, iy));
    const b2Vec2 p = b2Mul(body->GetTransform(), b2Vec2(px, py));
    ApplyImpulse(p.x, p.y, i.x, i.y);
}

void CPhysicsObject::ApplyTorque(float torque) {
    if (Physics_Finite(torque)) body->ApplyTorque(torque, true);
}

void CPhysicsObject::ApplyAngularImpulse(float impulse) {
    if (Physics_Finite(impulse)) body->ApplyAngularImpulse(impulse, true);
}

// Ids count up per body and are not given out twice. A fixture that is not in this body's list is
// not stored, yet its id is used up and later finds nothing.
int32_t CPhysicsObject::AddFixture(b2Fixture* fixture, b2Fixture* twin) {
    const int32_t id = nextFixtureId++;
    // The library puts a new fixture at the head of its body's list.
    bool inBody = false;
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr && !inBody; f = f->GetNext()) inBody = f == fixture;
    if (inBody) fixtures.emplace(id, BodyFixture{fixture, twin});
    return id;
}

b2Fixture* CPhysicsObject::FindFixture(int32_t id) const {
    auto found = fixtures.find(id);
    return found != fixtures.end() ? found->second.fixture : nullptr;
}

bool CPhysicsObject::RemoveFixture(int32_t id) {
    auto found = fixtures.find(id);
    if (found == fixtures.end()) return false;
    for (b2Fixture* f : {found->second.fixture, found->second.twin}) {
        if (f == nullptr) continue;
        // The contact stacks have to drop the fixture before DestroyFixture frees it, or they
        // could keep a dead pointer. The current world may differ from the body's own, so both are
        // told.
        CPhysicsContactStack_ForgetFixture(Physics_CurrentWorld(), f);
        CPhysicsContactStack_ForgetFixture(world, f);
        body->DestroyFixture(f);
    }
    fixtures.erase(found);
    return true;
}

// Reads the first fixture of the pair alone, as the setters give its twin the same value. An
// unknown id reads 0.
float CPhysicsObject::GetFriction(int32_t id) const {
    const b2Fixture* f = FindFixture(id);
    return f != nullptr ? f->GetFriction() : 0;
}

float CPhysicsObject::GetDensity(int32_t id) const {
    const b2Fixture* f = FindFixture(id);
    return f != nullptr ? f->GetDensity() : 0;
}

float CPhysicsObject::GetRestitution(int32_t id) const {
    const b2Fixture* f = FindFixture(id);
    return f != nullptr ? f->GetRestitution() : 0;
}

void CPhysicsObject::SetFriction(int32_t id, float value) {
    auto found = fixtures.find(id);
    if (found == fixtures.end()) return;
    for (b2Fixture* f : {found->second.fixture, found->second.twin})
        if (f != nullptr) f->SetFriction(value);
}

void CPhysicsObject::SetDensity(int32_t id, float value) {
    auto found = fixtures.find(id);
    if (found == fixtures.end()) return;
    // The negated test also catches NaN. The refusal does not end the call: it goes on with
    // density 0.
    if (!(value >= 0) || !Physics_Finite(value)) {
        PhysicsGuard_Refuse("physics_set_density: the density must be 0 or more");
        value = 0;
    }
    b2Fixture* const both[] = {found->second.fixture, found->second.twin};
    // Both fixtures are tried before either is changed, so a refusal leaves the pair as it was. A
    // box of 2 m by 2 m at density 5 tries a mass of 4 * 5 = 20.
    for (b2Fixture* f : both) {
        if (f == nullptr) continue;
        b2MassData mass;
        f->GetShape()->ComputeMass(&mass, value);
        if (!PhysicsGuard_MassInRange(mass)) {
            PhysicsGuard_Refuse("physics_set_density: the mass would be too large to simulate");
            return;
        }
    }
    for (b2Fixture* f : both)
        if (f != nullptr) f->SetDensity(value);
    // SetDensity alone leaves the body's mass as it was. This works it out again from the
    // fixtures, replacing whatever SetMassProperties had set.
    body->ResetMassData();
}

void CPhysicsObject::SetRestitution(int32_t id, float value) {
    auto found = fixtures.find(id);
    if (found == fixtures.end()) return;
    for (b2Fixture* f : {found->second.fixture, found->second.twin})
        if (f != nullptr) f->SetRestitution(value);
}

// Finds the nearest hit among the body's own fixtures, sensors included and collision filters
// ignored. The outputs are written only on a hit, which lies at from + fraction * (to - from).
bool CPhysicsObject::RayCast(const b2Vec2& from, const b2Vec2& to, float maxFraction, float* fraction,
                             b2Vec2* normal) const {
    if (!Physics_Finite(from) || !Physics_Finite(to) || !Physics_Finite(maxFraction)) return false;
    b2RayCastInput input;
    input.p1 = from;
    input.p2 = to;
    input.maxFraction = maxFraction;
    bool hit = false;
    for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        const b2Shape* shape = f->GetShape();
        for (int32 child = 0; child < shape->GetChildCount(); ++child) {
            b2RayCastOutput output;
            if (!shape->RayCast(&output, input, body->GetTransform(), child)) continue;
            // The first hit is taken without reading *fraction, which the caller need not have
            // set. Hits at 0.6 and then 0.25 leave 0.25; of two equal ones the earlier stays.
            if (!hit || output.fraction < *fraction) {
                *fraction = output.fraction;
                *normal = output.normal;
                hit = true;
            }
        }
    }
    return hit;
}
