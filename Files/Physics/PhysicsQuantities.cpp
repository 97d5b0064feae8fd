// The physics instance variables: body values in room units and degrees.
#include <cmath>

#include "Files/Physics/Physics.h"
#include "Files/Physics/PhysicsContacts.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Run/Run.h"

namespace {
// Box2D keeps angles in radians, so angles and angular velocities are multiplied by this on the
// way out; a body turned by half of pi reads 90.
constexpr float kToDegrees = 180.0f / kPhysicsPi;

// Lists the quantities that depend on the world's scale or on its contact data. A new case in
// Physics_Read that uses `inverse` or `world` belongs here too, or it would run with the fallback
// scale of 1 or a null world.
bool NeedsWorld(PhysicsQuantity q) {
    switch (q) {
    case PhysicsQuantity::PositionX:
    case PhysicsQuantity::PositionY:
    case PhysicsQuantity::LinearVelocityX:
    case PhysicsQuantity::LinearVelocityY:
    case PhysicsQuantity::SpeedX:
    case PhysicsQuantity::SpeedY:
    case PhysicsQuantity::Speed:
    case PhysicsQuantity::ComX:
    case PhysicsQuantity::ComY:
    case PhysicsQuantity::PositionXPrevious:
    case PhysicsQuantity::PositionYPrevious:
    case PhysicsQuantity::CollisionPoints: return true;
    default: return false;
    }
}

// Divisor that turns units per second into units per frame, taken afresh at each read or write.
float RoomSpeed() { return static_cast<float>(FrameTimer::GetFPS()); }
}  // namespace

// Returns false and leaves *out untouched when there is no body, or when the quantity needs a
// world and none is current. Lengths are divided by the scale: with scale 0.1, a body at 5 metres
// reads as room position 50.
bool Physics_Read(void* physicsObject, PhysicsQuantity q, double* out) {
    auto* object = static_cast<CPhysicsObject*>(physicsObject);
    if (object == nullptr || object->body == nullptr) return false;
    const CPhysicsWorld* world = Physics_CurrentWorld();
    if (NeedsWorld(q) && world == nullptr) return false;
    // The fallback of 1 never reaches a result, because every case that multiplies by `inverse`
    // was turned away above when there is no world.
    const float inverse = world != nullptr ? 1.0f / world->scale : 1.0f;
    const b2Body* body = object->body;
    const b2Vec2 v = body->GetLinearVelocity();
    float value = 0;
    switch (q) {
    case PhysicsQuantity::Rotation: value = body->GetAngle() * kToDegrees; break;
    case PhysicsQuantity::PositionX: value = body->GetPosition().x * inverse; break;
    case PhysicsQuantity::PositionY: value = body->GetPosition().y * inverse; break;
    case PhysicsQuantity::AngularVelocity: value = body->GetAngularVelocity() * kToDegrees; break;
    case PhysicsQuantity::LinearVelocityX: value = v.x * inverse; break;
    case PhysicsQuantity::LinearVelocityY: value = v.y * inverse; break;
    // Per frame rather than per second: at scale 0.1 and 30 frames a second, 3 metres per second
    // is 30 room units per second, so 1 per frame.
    case PhysicsQuantity::SpeedX: value = v.x * inverse / RoomSpeed(); break;
    case PhysicsQuantity::SpeedY: value = v.y * inverse / RoomSpeed(); break;
    case PhysicsQuantity::AngularDamping: value = body->GetAngularDamping(); break;
    case PhysicsQuantity::LinearDamping: value = body->GetLinearDamping(); break;
    case PhysicsQuantity::Bullet: value = body->IsBullet() ? 1 : 0; break;
    case PhysicsQuantity::FixedRotation: value = body->IsFixedRotation() ? 1 : 0; break;
    case PhysicsQuantity::Active: value = body->IsEnabled() ? 1 : 0; break;
    case PhysicsQuantity::Mass: value = body->GetMass(); break;
    case PhysicsQuantity::Inertia: value = body->GetInertia(); break;
    case PhysicsQuantity::ComX: value = body->GetWorldCenter().x * inverse; break;
    case PhysicsQuantity::ComY: value = body->GetWorldCenter().y * inverse; break;
    case PhysicsQuantity::Speed: {
        const float sx = v.x * inverse / RoomSpeed(), sy = v.y * inverse / RoomSpeed();
        value = std::sqrt(sx * sx + sy * sy);
        break;
    }
    case PhysicsQuantity::Dynamic: value = body->GetType() == b2_dynamicBody ? 1 : 0; break;
    case PhysicsQuantity::Kinematic: value = body->GetType() == b2_kinematicBody ? 1 : 0; break;
    case PhysicsQuantity::Sleeping: value = body->IsAwake() ? 0 : 1; break;
    // The previous place is the one Update stored before its substeps, in metres, so it is scaled
    // here like the current position.
    case PhysicsQuantity::PositionXPrevious: value = object->previousX * inverse; break;
    case PhysicsQuantity::PositionYPrevious: value = object->previousY * inverse; break;
    case PhysicsQuantity::CollisionPoints: {
        auto* instance = Physics_BodyInstance(body);
        value = static_cast<float>(Physics_GetCollisionPointCount(world, instance));
        break;
    }
    }
    *out = value;
    return true;
}

// The reverse of Physics_Read for the quantities that can be set. Without a current world the
// scale is 1, so lengths are taken as metres.
void Physics_Write(void* physicsObject, PhysicsQuantity q, double number) {
    auto* object = static_cast<CPhysicsObject*>(physicsObject);
    if (object == nullptr || object->body == nullptr) return;
    const CPhysicsWorld* world = Physics_CurrentWorld();
    const float scale = world != nullptr ? world->scale : 1.0f;
    b2Body* body = object->body;
    const float value = static_cast<float>(number);
    const b2Vec2 v = body->GetLinearVelocity();
    switch (q) {
    case PhysicsQuantity::Rotation: object->SetRotation(value); break;
    // SetPosition takes both coordinates in metres, so the other one is passed back from the body
    // unscaled.
    case PhysicsQuantity::PositionX: object->SetPosition(value * scale, body->GetPosition().y); break;
    case PhysicsQuantity::PositionY: object->SetPosition(body->GetPosition().x, value * scale); break;
    case PhysicsQuantity::AngularVelocity: object->SetAngularVelocity(value); break;
    case PhysicsQuantity::LinearVelocityX: object->SetLinearVelocity(value * scale, v.y); break;
    case PhysicsQuantity::LinearVelocityY: object->SetLinearVelocity(v.x, value * scale); break;
    // Undoes the per-frame reading: 1 unit per frame x 0.1 x 30 gives 3 metres per second. The
    // other component keeps its current value.
    case PhysicsQuantity::SpeedX: object->SetLinearVelocity(value * scale * RoomSpeed(), v.y); break;
    case PhysicsQuantity::SpeedY: object->SetLinearVelocity(v.x, value * scale * RoomSpeed()); break;
    case PhysicsQuantity::AngularDamping:
        // The comparison turns away negatives and NaN, the finite test infinity; a refused value
        // leaves the old damping in place.
        if (value >= 0 && std::isfinite(value)) body->SetAngularDamping(value);
        break;
    case PhysicsQuantity::LinearDamping:
        if (value >= 0 && std::isfinite(value)) body->SetLinearDamping(value);
        break;
    case PhysicsQuantity::Bullet: body->SetBullet(number > 0.5); break;
    // Box2D also zeroes the angular velocity and recomputes the mass data when this flag changes.
    case PhysicsQuantity::FixedRotation: body->SetFixedRotation(number > 0.5); break;
    case PhysicsQuantity::Active: body->SetEnabled(number > 0.5); break;
    // Mass, inertia, centre of mass, total speed, body type, sleeping, previous position and
    // collision points are read-only: writing them is silently ignored.
    default: break;
    }
}

// `part` packs two choices: below 2 selects the contact point and otherwise the normal, while even
// selects x and odd y. So 0 is point x, 1 point y, 2 normal x and 3 normal y. *out is written only
// when the contact exists.
bool Physics_ReadCollisionPoint(CInstance* instance, int32_t part, int32_t index, double* out) {
    const CPhysicsWorld* world = Physics_CurrentWorld();
    float x = 0, y = 0;
    const bool found = part < 2 ? Physics_GetCollisionPoint(world, instance, index, &x, &y)
                                : Physics_GetCollisionNormal(world, instance, index, &x, &y);
    if (!found) return false;
    *out = (part % 2 == 0) ? x : y;
    return true;
}
