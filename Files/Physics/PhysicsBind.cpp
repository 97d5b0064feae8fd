// Binding a fixture definition to an instance: the body on the first bind,
// a fixture on every bind.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/Base/ErrorHook.h"
#include "Files/Instance/CInstance.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsGuards.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {
b2Vec2 Rotated(float x, float y, float a) {
    if (x == 0 && y == 0) return b2Vec2(0, 0);
    const float c = std::cos(a), s = std::sin(a);
    return b2Vec2(x * c - y * s, x * s + y * c);
}

// Whether the library can take the shape as it stands (an unfinished
// polygon or chain has nothing it could collide or weigh).
bool ShapeUsable(const b2Shape* shape) {
    switch (shape->GetType()) {
    case b2Shape::e_polygon: return static_cast<const b2PolygonShape*>(shape)->m_count >= 3;
    case b2Shape::e_chain: return static_cast<const b2ChainShape*>(shape)->m_count >= 2;
    case b2Shape::e_circle: return Physics_Finite(shape->m_radius) && shape->m_radius >= 0;
    default: return true;
    }
}

// Whether the shape's mass and inertia stay in range, from a bound on the
// shape's reach rather than the library's full mass computation: within
// reach r of the body, the mass is at most density (2r)^2 and the inertia
// about the body at most that times r^2.
bool MassBoundedBy(const b2Shape* shape, float density) {
    if (!(density > 0)) return true;
    float reach = shape->m_radius;
    switch (shape->GetType()) {
    case b2Shape::e_circle: reach += static_cast<const b2CircleShape*>(shape)->m_p.Length(); break;
    case b2Shape::e_polygon: {
        const auto* polygon = static_cast<const b2PolygonShape*>(shape);
        float far = 0;
        for (int32 i = 0; i < polygon->m_count; ++i) far = std::max(far, polygon->m_vertices[i].LengthSquared());
        reach += std::sqrt(far);
        break;
    }
    default: return true;  // edges and chains have no mass
    }
    const double side = 2.0 * reach;
    const double mass = static_cast<double>(density) * side * side;
    return std::isfinite(mass) && mass < kPhysicsMaxMass && mass * (1.0 + reach * static_cast<double>(reach)) < kPhysicsMaxMass;
}

// Chains collide on one side only in this library; a twin running the other
// way makes them collide from both sides.
b2Fixture* CreateReversedChain(b2Body* body, const b2FixtureDef& def) {
    const auto* chain = static_cast<const b2ChainShape*>(def.shape);
    std::vector<b2Vec2> reversed(chain->m_vertices, chain->m_vertices + chain->m_count);
    std::reverse(reversed.begin(), reversed.end());
    b2ChainShape twin;
    const bool loop = chain->m_count >= 4 && chain->m_vertices[0] == chain->m_vertices[chain->m_count - 1];
    if (loop) {
        reversed.pop_back();
        twin.CreateLoop(reversed.data(), static_cast<int32>(reversed.size()));
    } else {
        twin.CreateChain(reversed.data(), static_cast<int32>(reversed.size()), chain->m_nextVertex,
                         chain->m_prevVertex);
    }
    b2FixtureDef twinDef = def;
    twinDef.shape = &twin;
    return body->CreateFixture(&twinDef);
}

b2Fixture* CreateWithTwin(b2Body* body, const b2FixtureDef& def, b2Fixture** twin) {
    b2Fixture* fixture = body->CreateFixture(&def);
    *twin = def.shape->GetType() == b2Shape::e_chain ? CreateReversedChain(body, def) : nullptr;
    return fixture;
}
}  // namespace

int32_t CPhysicsWorld::CreateFixture(CPhysicsFixture* fixture, CInstance* instance, bool offsetMovesBody, float ox,
                                     float oy) {
    fixture->FinishShape(instance);
    if (fixture->def.shape == nullptr) {
        ErrorHook_Report("No fixture shape data present for %s\n", Object_GetDisplayName(instance));
        return -1;
    }
    if (!ShapeUsable(fixture->def.shape)) return -1;
    // A mass the library cannot hold in a float (a huge shape or density)
    // would make its forces infinite and its inertia NaN, which it aborts on.
    if (!MassBoundedBy(fixture->def.shape, fixture->def.density)) {
        PhysicsGuard_Refuse("A fixture's shape and density give a mass too large to simulate");
        return -1;
    }
    if (!Physics_Finite(instance->i_x) || !Physics_Finite(instance->i_y) || !Physics_Finite(instance->i_imageangle) ||
        !Physics_Finite(ox) || !Physics_Finite(oy)) {
        PhysicsGuard_Refuse("A physics body needs a finite position, angle and offset");
        return -1;
    }
    const int32_t slot = AssignCollisionCategory(instance->i_objectindex);
    b2FixtureDef def = fixture->def;
    // Our contact filter decides from the slot; the library's own bits stay open.
    def.filter.categoryBits = 0xFFFF;
    def.filter.maskBits = 0xFFFF;
    if (!(def.density >= 0) || !Physics_Finite(def.density)) def.density = 0;
    const b2BodyType type = fixture->def.density > 0 ? b2_dynamicBody
                            : fixture->kinematic     ? b2_kinematicBody
                                                     : b2_staticBody;
    const float a = instance->i_imageangle * -3.1415927f / 180.0f;
    auto* existing = static_cast<CPhysicsObject*>(instance->PhysicsObject());
    if (existing != nullptr && existing->body != nullptr) {
        b2Body* body = existing->body;
        if (body->GetFixtureList() == nullptr) body->SetType(type);
        const b2Vec2 shift = Rotated(ox * scale, oy * scale, a);
        fixture->ShiftShape(shift.x, shift.y);
        def.shape = fixture->def.shape;
        b2Fixture* twin = nullptr;
        b2Fixture* made = CreateWithTwin(body, def, &twin);
        SetFixtureSlot(made, slot);
        if (twin != nullptr) SetFixtureSlot(twin, slot);
        const int32_t id = existing->AddFixture(made, twin);
        fixture->ShiftShape(-shift.x, -shift.y);
        return id;
    }
    InstanceRareState* rare = instance->RareState();
    if (rare == nullptr) return -1;
    b2BodyDef bodyDef;
    bodyDef.type = type;
    bodyDef.angle = a;
    bodyDef.linearDamping = fixture->linearDamping >= 0 && Physics_Finite(fixture->linearDamping) ? fixture->linearDamping : 0;
    bodyDef.angularDamping =
        fixture->angularDamping >= 0 && Physics_Finite(fixture->angularDamping) ? fixture->angularDamping : 0;
    bodyDef.allowSleep = true;
    bodyDef.awake = fixture->awake;
    bodyDef.userData.pointer = reinterpret_cast<uintptr_t>(instance);
    b2Vec2 shift(0, 0);
    if (offsetMovesBody) {
        const b2Vec2 r = Rotated(ox, oy, a);
        bodyDef.position.Set((instance->i_x - r.x) * scale, (instance->i_y - r.y) * scale);
    } else {
        bodyDef.position.Set(instance->i_x * scale, instance->i_y * scale);
        shift = Rotated(ox * scale, oy * scale, a);
    }
    if (!Physics_Finite(bodyDef.position)) {
        PhysicsGuard_Refuse("A physics body needs a finite position");
        return -1;
    }
    b2Body* body = world->CreateBody(&bodyDef);
    fixture->ShiftShape(shift.x, shift.y);
    def.shape = fixture->def.shape;
    b2Fixture* twin = nullptr;
    b2Fixture* made = CreateWithTwin(body, def, &twin);
    SetFixtureSlot(made, slot);
    if (twin != nullptr) SetFixtureSlot(twin, slot);
    auto* object = new CPhysicsObject(this, body);
    if (offsetMovesBody) {
        object->offsetX = ox;
        object->offsetY = oy;
    }
    object->previousX = body->GetPosition().x;
    object->previousY = body->GetPosition().y;
    object->categorySlot = slot;
    rare->i_physicsobject = object;
    const int32_t id = object->AddFixture(made, twin);
    fixture->ShiftShape(-shift.x, -shift.y);
    return id;
}
