// The world's particle groups: the definition built over several calls, the
// group table that gives scripts their ids, joins and deletions.
#include <cmath>

#include "Files/Physics/PhysicsGuards.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {
// The skin of polygons made here, as the library gives its own.
constexpr float kPolygonSkin = 0.01f;
}  // namespace

// Clears the table entry of a group, so its id gives null from then on. The pointer is only
// compared, and owner must be the world itself.
void CPhysicsWorld::ForgetParticleGroup(void* owner, CPhysicsParticleGroup* group) {
    for (CPhysicsParticleGroup*& slot : static_cast<CPhysicsWorld*>(owner)->particleGroups)
        if (slot == group) slot = nullptr;
}

void CPhysicsWorld::BeginParticleGroup(const ParticleGroupDef& def) {
    // A shape carried by the caller's definition is ignored: the stored one stays, so shape and
    // definition can be set in either order.
    const b2Shape* shape = particleGroupDef.shape;
    particleGroupDef = def;
    particleGroupDef.shape = shape;
}

void CPhysicsWorld::SetParticleGroupCircle(float radius) {
    // The definition only borrows the shape held in particleGroupShape, so both pointers change
    // together or the definition would keep a deleted shape.
    delete particleGroupShape;
    auto* circle = new b2CircleShape;
    circle->m_radius = std::fabs(radius);
    particleGroupShape = circle;
    particleGroupDef.shape = circle;
}

void CPhysicsWorld::SetParticleGroupBox(float halfWidth, float halfHeight) {
    delete particleGroupShape;
    auto* box = new b2PolygonShape;
    box->SetAsBox(halfWidth, halfHeight);
    box->m_radius = kPolygonSkin;
    particleGroupShape = box;
    particleGroupDef.shape = box;
}

void CPhysicsWorld::SetParticleGroupPolygon() {
    delete particleGroupShape;
    auto* polygon = new b2PolygonShape;
    // Starts with no points. AddParticleGroupPoint fills the vertex array raw; the normals come
    // only when EndParticleGroup calls Set.
    polygon->m_count = 0;
    polygon->m_centroid.SetZero();
    polygon->m_radius = kPolygonSkin;
    particleGroupShape = polygon;
    particleGroupDef.shape = polygon;
}

void CPhysicsWorld::AddParticleGroupPoint(b2Vec2 point) {
    if (particleGroupShape == nullptr || particleGroupShape->GetType() != b2Shape::e_polygon) return;
    auto* polygon = static_cast<b2PolygonShape*>(particleGroupShape);
    // Points beyond the library's limit are dropped without notice.
    if (polygon->m_count >= b2_maxPolygonVertices) return;
    polygon->m_vertices[polygon->m_count++] = point;
}

int32_t CPhysicsWorld::EndParticleGroup() {
    if (particleGroupShape == nullptr) return -1;
    if (particleGroupShape->GetType() == b2Shape::e_polygon) {
        auto* polygon = static_cast<b2PolygonShape*>(particleGroupShape);
        // The library stops the process on too few or collinear points; such
        // a polygon makes no group.
        if (!PhysicsGuard_PolygonPointsValid(polygon->m_vertices, polygon->m_count)) return -1;
        // Set rewrites m_vertices with the convex hull, so it gets its points from a copy. It also
        // builds the normals that TestPoint needs when the group is filled.
        b2Vec2 points[b2_maxPolygonVertices];
        const int32_t count = polygon->m_count;
        for (int32_t i = 0; i < count; ++i) points[i] = polygon->m_vertices[i];
        polygon->Set(points, count);
    }
    CPhysicsParticleGroup* group = particles->CreateGroup(particleGroupDef);
    if (group == nullptr) return -1;
    const auto n = static_cast<int32_t>(particleGroups.size());
    // The lowest empty slot is reused first, so an id can come back for a different group after a
    // deletion.
    for (int32_t slot = 0; slot < n; ++slot)
        if (particleGroups[slot] == nullptr) {
            particleGroups[slot] = group;
            return slot;
        }
    // Grows by about half and always past n: 0 becomes 1, 1 becomes 3, 3 becomes 6. The new slots
    // start empty.
    particleGroups.resize(static_cast<size_t>((n * 3 + 3) / 2), nullptr);
    particleGroups[n] = group;
    return n;
}

CPhysicsParticleGroup* CPhysicsWorld::ParticleGroup(int32_t id) const {
    if (id < 0 || id >= static_cast<int32_t>(particleGroups.size())) return nullptr;
    return particleGroups[id];
}

void CPhysicsWorld::JoinParticleGroups(int32_t a, int32_t b) {
    CPhysicsParticleGroup* first = ParticleGroup(a);
    CPhysicsParticleGroup* second = ParticleGroup(b);
    if (first == nullptr || second == nullptr || first == second) return;
    particles->JoinGroups(first, second);
}

void CPhysicsWorld::DeleteParticleGroup(int32_t id) {
    CPhysicsParticleGroup* group = ParticleGroup(id);
    if (group == nullptr) return;
    // The particles are only marked here and leave at the next step, but the id is free at once.
    particles->DestroyParticlesInGroup(group);
    particleGroups[id] = nullptr;
}
