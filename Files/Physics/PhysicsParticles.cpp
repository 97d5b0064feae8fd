// The particle system's buffers and its step (the rules are in the header).
#include "Files/Physics/PhysicsParticles.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
bool Finite(b2Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A grid cell coordinate, clamped so that far or broken positions still
// give a cell rather than an overflowing cast.
int32_t CellOf(float value, float inverseSize) {
    // With cells of size 2 (inverseSize 0.5), 3 falls in cell 1 and -0.5 in cell -1; a plain cast
    // would put -0.5 in cell 0.
    const float c = std::floor(value * inverseSize);
    // The negated test also catches NaN, which goes to cell 0. The limit of a billion leaves room
    // in an int32_t for the neighbour cells on either side.
    if (!(c > -1e9f)) return c != c ? 0 : -1000000000;
    if (c > 1e9f) return 1000000000;
    return static_cast<int32_t>(c);
}

// Keys sort by column, then by row: the row is stored offset so that
// negative rows come before positive ones.
int64_t CellKey(int32_t x, int32_t y) {
    // Row -1 is stored as 0x7FFFFFFF and row 0 as 0x80000000, so unsigned order matches signed
    // order. The column is multiplied rather than shifted because it may be negative.
    return static_cast<int64_t>(x) * (int64_t{1} << 32) + (static_cast<uint32_t>(y) ^ 0x80000000u);
}

std::array<int32_t, 4> ParticleColourChannels(const ParticleColour& c) { return {c.r, c.g, c.b, c.a}; }

// The nearest non-sensor fixture that a segment crosses.
class NearestHit : public b2RayCastCallback {
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        // -1 makes the library pass over this fixture and go on with the ray unchanged.
        if (fixture->IsSensor()) return -1;
        hit = fixture;
        this->point = point;
        this->normal = normal;
        this->fraction = fraction;
        // Returning the fraction cuts the ray at this hit, so later reports are nearer still and
        // the last one stored is the nearest.
        return fraction;
    }
    b2Fixture* hit = nullptr;
    b2Vec2 point{0, 0}, normal{0, 0};
    float fraction = 1;
};

// Where a point inside a circle or polygon fixture leaves it soonest: the
// surface point and the outward normal, in world space; false outside.
bool ExitOf(const b2Fixture* fixture, b2Vec2 point, b2Vec2* surface, b2Vec2* normal) {
    const b2Transform& xf = fixture->GetBody()->GetTransform();
    const b2Vec2 local = b2MulT(xf, point);
    const b2Shape* shape = fixture->GetShape();
    if (shape->GetType() == b2Shape::e_circle) {
        const auto* circle = static_cast<const b2CircleShape*>(shape);
        const b2Vec2 offset = local - circle->m_p;
        const float distance = offset.Length();
        if (!(distance < circle->m_radius)) return false;
        // At the exact centre no direction is nearest, and dividing by a zero distance would give
        // NaN, so a fixed normal is used.
        const b2Vec2 n = distance > 0 ? b2Vec2(offset.x / distance, offset.y / distance) : b2Vec2(0, -1);
        *normal = b2Mul(xf.q, n);
        *surface = b2Mul(xf, circle->m_p + circle->m_radius * n);
        return true;
    }
    if (shape->GetType() != b2Shape::e_polygon) return false;
    const auto* polygon = static_cast<const b2PolygonShape*>(shape);
    int32_t best = -1;
    float separation = -b2_maxFloat;
    for (int32_t k = 0; k < polygon->m_count; ++k) {
        // Signed distance to the face's line, negative inside. The largest one marks the nearest
        // face: in a box of half size 1, the point (0.7, 0) gives -0.3 for the right face and -1.7
        // for the left, so it leaves on the right at (1, 0).
        const float s = b2Dot(polygon->m_normals[k], local - polygon->m_vertices[k]);
        if (s > separation) {
            separation = s;
            best = k;
        }
    }
    if (best < 0 || !(separation < 0)) return false;
    *normal = b2Mul(xf.q, polygon->m_normals[best]);
    *surface = b2Mul(xf, local - separation * polygon->m_normals[best]);
    return true;
}

// The first non-sensor circle or polygon fixture holding a point.
class Enclosing : public b2QueryCallback {
public:
    explicit Enclosing(b2Vec2 point) : m_point(point) {}
    bool ReportFixture(b2Fixture* fixture) override {
        // The query goes by bounding boxes, so ExitOf makes the exact test. Returning true
        // continues the search, false ends it.
        if (fixture->IsSensor() || !ExitOf(fixture, m_point, &surface, &normal)) return true;
        hit = fixture;
        return false;
    }
    b2Fixture* hit = nullptr;
    b2Vec2 surface{0, 0}, normal{0, 0};

private:
    b2Vec2 m_point;
};
}  // namespace

int32_t CPhysicsParticles::Create(uint32_t flags, b2Vec2 position, b2Vec2 velocity, ParticleColour colour,
                                intptr_t userData) {
    if (!Finite(position) || !Finite(velocity)) return -1;
    if (Count() >= Limit()) return -1;
    Reserve(m_flags.size() + 1);
    m_flags.push_back(flags);
    m_position.push_back(position);
    m_velocity.push_back((flags & kParticleWall) != 0 ? b2Vec2(0, 0) : velocity);
    m_colour.push_back(colour);
    m_userData.push_back(userData);
    m_groupOf.push_back(nullptr);
    m_local.emplace_back(0, 0);
    // The index holds only until RemoveZombies closes gaps at a later step.
    return Count() - 1;
}

// Grows the particle buffers and the step's scratch buffers together, doubling from 256 but not
// past Limit() unless count itself asks for more.
void CPhysicsParticles::Reserve(size_t count) {
    if (count <= m_flags.capacity()) return;
    size_t capacity = std::max<size_t>(m_flags.capacity() * 2, 256);
    capacity = std::min(capacity, static_cast<size_t>(Limit()));
    capacity = std::max(capacity, count);
    m_flags.reserve(capacity);
    m_position.reserve(capacity);
    m_velocity.reserve(capacity);
    m_colour.reserve(capacity);
    m_userData.reserve(capacity);
    m_groupOf.reserve(capacity);
    m_local.reserve(capacity);
    m_cells.reserve(capacity);
    m_deltaV.reserve(capacity);
    m_deltaColour.reserve(capacity);
}

void CPhysicsParticles::Destroy(int32_t index) {
    if (index < 0 || index >= Count()) return;
    // Only a mark: the particle keeps its index and still counts in Count() until the next step
    // removes it.
    m_flags[index] |= kParticleZombie;
}

// This and the next three setters ignore values that are not finite or out of range and keep the
// former one. A radius of zero would make ApplyPairTerms divide by zero.
void CPhysicsParticles::SetRadius(float radius) {
    if (std::isfinite(radius) && radius > 0) m_radius = radius;
}
void CPhysicsParticles::SetDensity(float density) {
    if (std::isfinite(density) && density > 0) m_density = density;
}
void CPhysicsParticles::SetDamping(float damping) {
    if (std::isfinite(damping) && damping >= 0) m_damping = damping;
}
void CPhysicsParticles::SetGravityScale(float scale) {
    if (std::isfinite(scale)) m_gravityScale = scale;
}

float CPhysicsParticles::ParticleMass() const {
    // Groups are filled at three quarters of a diameter apart, so each particle stands for one
    // such square: radius 1 and density 1 give 1.5 * 1.5 = 2.25.
    const float stride = 0.75f * 2 * m_radius;
    return m_density * stride * stride;
}

// Moves the survivors down in place and keeps their order, so a group's particles stay contiguous.
// The groups' first and count are stale afterwards until UpdateGroups runs.
void CPhysicsParticles::RemoveZombies() {
    size_t kept = 0;
    for (size_t i = 0; i < m_flags.size(); ++i) {
        if ((m_flags[i] & kParticleZombie) != 0) continue;
        if (kept != i) {
            m_flags[kept] = m_flags[i];
            m_position[kept] = m_position[i];
            m_velocity[kept] = m_velocity[i];
            m_colour[kept] = m_colour[i];
            m_userData[kept] = m_userData[i];
            m_groupOf[kept] = m_groupOf[i];
            m_local[kept] = m_local[i];
        }
        ++kept;
    }
    m_flags.resize(kept);
    m_position.resize(kept);
    m_velocity.resize(kept);
    m_colour.resize(kept);
    m_userData.resize(kept);
    m_groupOf.resize(kept);
    m_local.resize(kept);
}

// The order matters. Zombies go first and group ranges are rebuilt before anything reads them.
// Gravity, pair terms and rigid motion settle the velocities before particles move; rigid groups
// are then pulled back into shape, and measuring comes last so the figures describe the finished
// step. A dt of zero is refused because the pair terms divide by it.
void CPhysicsParticles::Step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    RemoveZombies();
    UpdateGroups();
    const b2Vec2 g = m_world->GetGravity();
    const b2Vec2 dv(g.x * m_gravityScale * dt, g.y * m_gravityScale * dt);
    for (size_t i = 0; i < m_flags.size(); ++i)
        if ((m_flags[i] & kParticleWall) == 0) m_velocity[i] += dv;
    ApplyPairTerms(dt);
    MoveRigidGroups();
    MoveAndCollide(dt);
    MatchRigidGroups();
    for (CPhysicsParticleGroup* group : m_groups) MeasureGroup(*group);
}

void CPhysicsParticles::ApplyPairTerms(float dt) {
    const size_t n = m_flags.size();
    if (n < 2) return;
    // Cells are one interaction distance wide, so a particle's partners lie in its own cell or one
    // of the eight around it.
    const float d = 2 * m_radius, inverse = 1 / d;
    m_cells.clear();
    for (size_t i = 0; i < n; ++i)
        m_cells.emplace_back(CellKey(CellOf(m_position[i].x, inverse), CellOf(m_position[i].y, inverse)),
                             static_cast<int32_t>(i));
    std::sort(m_cells.begin(), m_cells.end());
    // Changes are gathered apart and added after the loop, so each pair works with the velocities
    // from before the pass.
    m_deltaV.assign(n, b2Vec2(0, 0));
    bool mixing = false;
    for (size_t i = 0; i < n && !mixing; ++i) mixing = (m_flags[i] & kParticleColourMixing) != 0;
    if (mixing) m_deltaColour.assign(n, {0, 0, 0, 0});
    const float push = kParticlePressure * d / dt;
    const float stride = 0.75f * d;
    for (size_t i = 0; i < n; ++i) {
        const int32_t cx = CellOf(m_position[i].x, inverse), cy = CellOf(m_position[i].y, inverse);
        for (int32_t ox = -1; ox <= 1; ++ox) {
            // Cells of one column are adjacent in the sorted order.
            const int64_t first = CellKey(cx + ox, cy - 1), last = CellKey(cx + ox, cy + 1);
            // Index 0 is the smallest within a key, so the search lands on the first entry of the
            // column's lowest row; rows cy - 1 to cy + 1 follow without a gap.
            auto it = std::lower_bound(m_cells.begin(), m_cells.end(), std::make_pair(first, int32_t{0}));
            for (; it != m_cells.end() && it->first <= last; ++it) {
                const size_t j = static_cast<size_t>(it->second);
                if (j <= i) continue;
                const b2Vec2 delta = m_position[j] - m_position[i];
                const float r = delta.Length();
                // Coincident particles have no direction to push along, and normalising would
                // divide by zero.
                if (!(r < d) || r <= 0) continue;
                const uint32_t fi = m_flags[i], fj = m_flags[j];
                const bool wallI = (fi & kParticleWall) != 0, wallJ = (fj & kParticleWall) != 0;
                if (wallI && wallJ) continue;
                const b2Vec2 normal(delta.x / r, delta.y / r);
                const float w = 1 - r / d;
                const b2Vec2 relative = m_velocity[j] - m_velocity[i];
                const float approach = std::max(0.0f, -b2Dot(relative, normal));
                // The push apart along the normal (negative: together).
                float apart = push * w + m_damping * w * approach;
                const uint32_t either = fi | fj, both = fi & fj;
                if ((either & kParticlePowder) != 0) apart += kParticlePowderPush * w * d / dt;
                // The factor w * (1 - w) peaks at half the interaction distance and vanishes at
                // both ends, so close particles are not drawn into one point.
                if ((both & kParticleTensile) != 0) apart -= kParticleTensilePull * w * (1 - w) * d / dt;
                const CPhysicsParticleGroup* group = m_groupOf[i];
                if (group != nullptr && group == m_groupOf[j]) {
                    if ((both & kParticleSpring) != 0) apart -= kParticleSpringStrength * group->strength * (r - stride) / dt;
                    if ((both & kParticleElastic) != 0) {
                        // The rest distance comes from the two particles' places in the group, so
                        // the group returns to its own shape rather than to an even spacing.
                        const float rest = (m_local[j] - m_local[i]).Length();
                        apart -= kParticleElasticStrength * group->strength * (r - rest) / dt;
                    }
                }
                // The change of velocity i takes towards j, and j the opposite.
                b2Vec2 change = -apart * normal;
                if ((either & kParticleViscous) != 0) change += kParticleViscosity * w * relative;
                // A wall takes nothing and its partner takes the whole change; otherwise each
                // takes half, which keeps the pair's momentum. Two walls were skipped above.
                const float toI = wallI ? 0 : (wallJ ? 1 : 0.5f);
                const float toJ = wallJ ? 0 : (wallI ? 1 : 0.5f);
                m_deltaV[i] += toI * change;
                m_deltaV[j] -= toJ * change;
                if ((both & kParticleColourMixing) != 0) {
                    const std::array<int32_t, 4> ci = ParticleColourChannels(m_colour[i]), cj = ParticleColourChannels(m_colour[j]);
                    for (int k = 0; k < 4; ++k) {
                        // |step| <= 255, truncated towards zero.
                        const auto step = static_cast<int32_t>(static_cast<float>(cj[k] - ci[k]) * kParticleColourMix * w);
                        m_deltaColour[i][k] += step;
                        m_deltaColour[j][k] -= step;
                    }
                }
            }
        }
    }
    for (size_t i = 0; i < n; ++i) m_velocity[i] += m_deltaV[i];
    if (!mixing) return;
    for (size_t i = 0; i < n; ++i) {
        const std::array<int32_t, 4> c = ParticleColourChannels(m_colour[i]);
        // Many neighbours can add up past a byte's range, so the sum is clamped before the
        // narrowing cast.
        auto channel = [&](int k) { return static_cast<uint8_t>(std::clamp(c[k] + m_deltaColour[i][k], 0, 255)); };
        m_colour[i] = ParticleColour{channel(0), channel(1), channel(2), channel(3)};
    }
}

void CPhysicsParticles::MoveAndCollide(float dt) {
    const float mass = ParticleMass();
    for (size_t i = 0; i < m_flags.size(); ++i) {
        if ((m_flags[i] & kParticleWall) != 0) {
            m_velocity[i].SetZero();
            continue;
        }
        b2Vec2& p = m_position[i];
        b2Vec2& v = m_velocity[i];
        const b2Vec2 target = p + dt * v;
        const b2Vec2 travel = target - p;
        const float length2 = travel.LengthSquared();
        // The library's ray cast refuses a segment of no (or no finite) length.
        if (!(length2 > 0) || !std::isfinite(length2)) {
            if (Finite(target)) p = target;
            continue;
        }
        NearestHit hit;
        // The ray catches bodies crossed on the way. It does not report a circle or polygon it
        // starts inside, which is why the query below is needed.
        m_world->RayCast(&hit, p, target);
        if (hit.hit != nullptr) {
            Bounce(hit.hit->GetBody(), hit.point, hit.normal, mass, &p, &v);
            continue;
        }
        p = target;
        // A body that moved over the particle pushes it out the nearest way.
        Enclosing inside(p);
        b2AABB box;
        box.lowerBound = p - b2Vec2(kParticleSurfaceGap, kParticleSurfaceGap);
        box.upperBound = p + b2Vec2(kParticleSurfaceGap, kParticleSurfaceGap);
        m_world->QueryAABB(&inside, box);
        if (inside.hit != nullptr) Bounce(inside.hit->GetBody(), inside.surface, inside.normal, mass, &p, &v);
    }
}

void CPhysicsParticles::Bounce(b2Body* body, b2Vec2 point, b2Vec2 normal, float mass, b2Vec2* p, b2Vec2* v) {
    *p = point + kParticleSurfaceGap * normal;
    // Speed along the normal relative to the moving surface; negative means closing in. The
    // position is already corrected, so a particle moving away just keeps its velocity.
    const float into = b2Dot(*v - body->GetLinearVelocityFromWorldPoint(point), normal);
    if (!(into < 0)) return;
    // An inelastic contact between the particle and the body at the point:
    // the impulse shares the stop between the two by their (effective) masses.
    float inverseBody = 0;
    // Static and kinematic bodies keep an inverse mass of 0: they act as infinitely heavy and get
    // no impulse.
    if (body->GetType() == b2_dynamicBody && body->GetMass() > 0) {
        const float arm = b2Cross(point - body->GetWorldCenter(), normal);
        // GetInertia is about the body's origin, so the mass centre's share is taken off to get
        // the inertia about the centre. A body with fixed rotation has none, hence the test below.
        const float inertia = body->GetInertia() - body->GetMass() * body->GetLocalCenter().LengthSquared();
        inverseBody = 1 / body->GetMass() + (inertia > 0 ? arm * arm / inertia : 0);
    }
    // Closing at 2 with particle mass 1 and a body of mass 1 hit in line with its centre, the
    // impulse is 2 / (1 + 1) = 1: each changes by 1 and the closing speed is gone. Against a
    // static body it is 2 and the particle takes it all.
    const float impulse = -into / (1 / mass + inverseBody);
    *v += (impulse / mass) * normal;
    if (inverseBody > 0) body->ApplyLinearImpulse(-impulse * normal, point, true);
}

CPhysicsParticles::~CPhysicsParticles() {
    for (CPhysicsParticleGroup* group : m_groups) delete group;
}

CPhysicsParticleGroup* CPhysicsParticles::CreateGroup(const ParticleGroupDef& def) {
    if (def.shape == nullptr || !Finite(def.position) || !Finite(def.linearVelocity) || !std::isfinite(def.angle) ||
        !std::isfinite(def.angularVelocity))
        return nullptr;
    const float stride = 0.75f * 2 * m_radius;
    const b2Transform identity(b2Vec2(0, 0), b2Rot(0));
    const b2Transform placed(def.position, b2Rot(def.angle));
    b2AABB box;
    def.shape->ComputeAABB(&box, identity, 0);
    // A grid of more rows or columns than this would spin through points
    // without end (or past float steps); no group comes of it.
    const b2Vec2 span = box.upperBound - box.lowerBound;
    if (!Finite(span) || !(span.x / stride < kParticleMaxGridSpan) || !(span.y / stride < kParticleMaxGridSpan))
        return nullptr;
    auto* group = new CPhysicsParticleGroup;
    group->groupFlags = def.groupFlags;
    group->strength = def.strength;
    group->destroyAutomatically = def.destroyAutomatically;
    group->userData = def.userData;
    group->position = def.position;
    group->angle = def.angle;
    group->first = Count();
    m_groups.push_back(group);
    // Grid points are multiples of stride in the shape's own frame, not offsets from the box: a
    // lower bound of -1 with stride 0.3 starts at column -4, x = -1.2, and TestPoint rejects what
    // lies outside.
    const float firstX = std::floor(box.lowerBound.x / stride), firstY = std::floor(box.lowerBound.y / stride);
    // The cap on the count ends a fill too big for the system.
    if (std::isfinite(firstX) && std::isfinite(firstY)) {
        for (float row = firstY; row * stride < box.upperBound.y && Count() < Limit(); row += 1) {
            for (float column = firstX; column * stride < box.upperBound.x; column += 1) {
                const b2Vec2 local(column * stride, row * stride);
                if (!def.shape->TestPoint(identity, local)) continue;
                const b2Vec2 at = b2Mul(placed, local);
                const b2Vec2 velocity = def.linearVelocity + b2Cross(def.angularVelocity, at - def.position);
                const int32_t index = Create(def.flags, at, velocity, def.colour, def.userData);
                if (index < 0) break;
                m_groupOf[index] = group;
                // The unplaced point is the particle's rest position, which elastic pairs and
                // MatchRigidGroups measure against.
                m_local[index] = local;
                ++group->count;
            }
        }
    }
    MeasureGroup(*group);
    return group;
}

void CPhysicsParticles::JoinGroups(CPhysicsParticleGroup* a, CPhysicsParticleGroup* b) {
    if (a == nullptr || b == nullptr || a == b) return;
    // Rotate b's range to just after a's (or a's to just before b's) in
    // every buffer, so both stay contiguous.
    auto rotate = [&](auto& buffer) {
        // Say a holds 0 to 2 and b holds 5 to 6. Rotating 3 to 6 about 5 puts b at 3 and 4 and
        // moves the two between to 5 and 6.
        auto begin = buffer.begin();
        if (b->first > a->first)
            std::rotate(begin + a->first + a->count, begin + b->first, begin + b->first + b->count);
        else
            std::rotate(begin + b->first, begin + b->first + b->count, begin + a->first);
    };
    rotate(m_flags);
    rotate(m_position);
    rotate(m_velocity);
    rotate(m_colour);
    rotate(m_userData);
    rotate(m_groupOf);
    rotate(m_local);
    // The particles of b take the places they hold now, seen from a's frame, as their new rest
    // positions.
    const b2Transform frame(a->position, b2Rot(a->angle));
    for (int32_t i = 0; i < Count(); ++i)
        if (m_groupOf[i] == b) {
            m_groupOf[i] = a;
            m_local[i] = b2MulT(frame, m_position[i]);
        }
    // Here b goes whatever its destroyAutomatically says. UpdateGroups then counts a's wider
    // range, whose start moves when b lay before it.
    b->count = 0;
    FreeGroup(b);
    UpdateGroups();
    MeasureGroup(*a);
}

void CPhysicsParticles::DestroyParticlesInGroup(CPhysicsParticleGroup* group) {
    if (group == nullptr) return;
    for (int32_t i = group->first; i < group->first + group->count && i < Count(); ++i) m_flags[i] |= kParticleZombie;
}

void CPhysicsParticles::DestroyParticlesInShape(const b2Shape& shape, const b2Transform& transform) {
    for (int32_t i = 0; i < Count(); ++i)
        if (shape.TestPoint(transform, m_position[i])) m_flags[i] |= kParticleZombie;
}

void CPhysicsParticles::FreeGroup(CPhysicsParticleGroup* group) {
    auto it = std::find(m_groups.begin(), m_groups.end(), group);
    if (it == m_groups.end()) return;
    m_groups.erase(it);
    // The callback runs while the group still exists but is already off the list, so the owner can
    // drop its pointer before the delete.
    if (m_groupFreed != nullptr) m_groupFreed(m_groupFreedOwner, group);
    delete group;
}

// Rebuilds each group's range from m_groupOf, the record of membership. A start and a count are
// enough only because a group's particles are contiguous.
void CPhysicsParticles::UpdateGroups() {
    for (CPhysicsParticleGroup* group : m_groups) {
        group->first = Count();
        group->count = 0;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        CPhysicsParticleGroup* group = m_groupOf[i];
        if (group == nullptr) continue;
        if (group->count == 0) group->first = i;
        ++group->count;
    }
    // Backwards, because FreeGroup erases from the list and so moves only entries already visited.
    for (size_t k = m_groups.size(); k-- > 0;) {
        CPhysicsParticleGroup* group = m_groups[k];
        if (group->count == 0 && group->destroyAutomatically) FreeGroup(group);
    }
}

void CPhysicsParticles::MeasureGroup(CPhysicsParticleGroup& group) const {
    const float stride = 0.75f * 2 * m_radius;
    const float each = m_density * stride * stride;
    group.mass = each * static_cast<float>(group.count);
    b2Vec2 centre(0, 0), velocity(0, 0);
    for (int32_t i = group.first; i < group.first + group.count; ++i) {
        centre += m_position[i];
        velocity += m_velocity[i];
    }
    if (group.count > 0) {
        const float inverse = 1.0f / static_cast<float>(group.count);
        centre *= inverse;
        velocity *= inverse;
    }
    float inertia = 0, momentum = 0;
    for (int32_t i = group.first; i < group.first + group.count; ++i) {
        const b2Vec2 offset = m_position[i] - centre;
        inertia += each * offset.LengthSquared();
        momentum += each * b2Cross(offset, m_velocity[i] - velocity);
    }
    group.centre = centre;
    group.linearVelocity = velocity;
    group.inertia = inertia;
    // Angular momentum over inertia: particles of mass 1 at (1, 0) and (-1, 0) moving at (0, 1)
    // and (0, -1) give 2 / 2 = 1 radian per second. A single particle has no inertia and gets 0.
    group.angularVelocity = inertia > 0 ? momentum / inertia : 0;
}

void CPhysicsParticles::MoveRigidGroups() {
    for (CPhysicsParticleGroup* group : m_groups) {
        if ((group->groupFlags & kParticleGroupRigid) == 0 || group->count == 0) continue;
        // Measured afresh because gravity and the pair terms have changed the velocities since the
        // last measurement.
        MeasureGroup(*group);
        for (int32_t i = group->first; i < group->first + group->count; ++i)
            if ((m_flags[i] & kParticleWall) == 0)
                m_velocity[i] = group->linearVelocity + b2Cross(group->angularVelocity, m_position[i] - group->centre);
    }
}

// Collisions move particles one by one and bend the group. This finds the turn and shift that best
// carry the rest positions onto the current ones, then puts each particle at its place under them.
void CPhysicsParticles::MatchRigidGroups() {
    for (CPhysicsParticleGroup* group : m_groups) {
        if ((group->groupFlags & kParticleGroupRigid) == 0 || group->count == 0) continue;
        const int32_t first = group->first, end = group->first + group->count;
        b2Vec2 centre(0, 0), localCentre(0, 0);
        for (int32_t i = first; i < end; ++i) {
            centre += m_position[i];
            localCentre += m_local[i];
        }
        const float inverse = 1.0f / static_cast<float>(group->count);
        centre *= inverse;
        localCentre *= inverse;
        float sine = 0, cosine = 0;
        for (int32_t i = first; i < end; ++i) {
            const b2Vec2 l = m_local[i] - localCentre, p = m_position[i] - centre;
            // Rest offsets (1, 0) and (-1, 0) now at (0, 1) and (0, -1) add up to sine 2 and
            // cosine 0, so atan2 gives a quarter turn. Particles farther from the centre weigh
            // more.
            sine += b2Cross(l, p);
            cosine += b2Dot(l, p);
        }
        // With no direction to go by, as with a single particle, the former angle stays.
        const float angle = (sine != 0 || cosine != 0) ? std::atan2(sine, cosine) : group->angle;
        const b2Rot rotation(angle);
        group->angle = angle;
        // This is where the local origin lands, so position and angle together map m_local to the
        // world; JoinGroups relies on that frame.
        group->position = centre - b2Mul(rotation, localCentre);
        for (int32_t i = first; i < end; ++i) m_position[i] = centre + b2Mul(rotation, m_local[i] - localCentre);
    }
}
