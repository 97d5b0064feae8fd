#pragma once
// The particle system of one physics world: fluid and soft-body particles
// kept in parallel buffers by particle index (flags, position, velocity,
// colour, user data), stepped by the world once per substep before its
// bodies. All lengths are metres, velocities metres per second.
//
// Invariants: every buffer has Count() entries; colour and user data are
// always there, so readers never meet a missing buffer. A deleted particle
// only gets the zombie flag: it still counts and keeps its index until the
// start of the next step, which removes zombies and compacts the buffers
// (later indices shift down). The buffers grow by doubling, never beyond the
// maximum count (or kParticleHardCap when none is set), and the step's
// scratch space is kept, so a step allocates nothing once the buffers have
// grown.
//
// One step of duration dt, in this order:
//  1. zombies are removed;
//  2. every particle that is not a wall gains gravity x gravity scale x dt;
//  3. pairs closer than one diameter d at distance r act on each other
//     along their normal n (from the first towards the second), with the
//     weight w = 1 - r / d and the approach speed a = max(0, -(vj - vi) . n).
//     The push apart is
//       kParticlePressure x w x d / dt + damping x w x a   (every pair)
//       + kParticlePowderPush x w x d / dt                 (either is powder)
//       - kParticleTensilePull x w x (1 - w) x d / dt      (both are tensile)
//       - kParticleSpringStrength x s x (r - 0.75 d) / dt
//       - kParticleElasticStrength x s x (r - r0) / dt
//     where the spring term is for two spring particles, the elastic one for
//     two elastic particles, both of the same group, s is that group's
//     strength and r0 the pair's distance in the group's own shape (a
//     negative push pulls them together). When either is viscous the first
//     also gains kParticleViscosity x w x (vj - vi) towards the second's
//     velocity. Of the whole change each of the two takes half, the second
//     the opposite of the first's (all of it when the other is a wall; two
//     walls take nothing). When both mix colours, each colour channel of
//     the first moves by (cj - ci) x kParticleColourMix x w, truncated, and
//     the second's by the opposite (each channel kept within 0 to 255).
//     Every pair reads the velocities of step 2 and the colours before the
//     step; the sums are applied after all pairs (coincident particles are
//     skipped);
//  4. each moving particle travels from p to p + v dt; when that segment
//     crosses a non-sensor fixture of a body, it stops just outside the
//     surface (kParticleSurfaceGap along the surface normal), and an
//     inelastic impulse at the contact point, shared by the particle's mass
//     and the body's effective mass there (infinite for bodies that are not
//     dynamic), stops their approach; the body takes the opposite impulse.
//     A particle that ends inside a circle or polygon fixture (a body moved
//     over it) leaves by the nearest side the same way;
//  5. wall particles keep their place and have no velocity.
// Between steps 3 and 4 the particles of a rigid group take the group's
// rigid motion: the mean velocity plus the angular velocity (from the
// group's angular momentum about its centre) x the offset from the centre;
// after step 4 they are put back into the group's shape, turned by the
// angle that best fits where they went and centred on their mean place.
// Groups are contiguous ranges; after step 1 each group's range and
// measures are taken again, and a group left empty is freed (the listener
// hears of it first).
// A particle's mass is density x (0.75 x d)^2, the area one takes in a grid.
#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// The flag bits scripts see.
enum : uint32_t {
    kParticleWater = 0,
    kParticleZombie = 1u << 1,
    kParticleWall = 1u << 2,
    kParticleSpring = 1u << 3,
    kParticleElastic = 1u << 4,
    kParticleViscous = 1u << 5,
    kParticlePowder = 1u << 6,
    kParticleTensile = 1u << 7,
    kParticleColourMixing = 1u << 8,
    kParticleDestructionListener = 1u << 9,
};

// The ceiling on the count when the script sets no maximum, so a fill of a
// huge shape at a tiny radius cannot take the machine's memory.
constexpr int32_t kParticleHardCap = 200000;
constexpr float kParticlePressure = 0.05f;
// The pair terms of the particle flags (see step 3).
constexpr float kParticlePowderPush = 0.1f;
constexpr float kParticleTensilePull = 0.08f;
constexpr float kParticleSpringStrength = 0.25f;
constexpr float kParticleElasticStrength = 0.25f;
constexpr float kParticleViscosity = 0.5f;
constexpr float kParticleColourMix = 0.5f;
// The most rows or columns a group's fill walks through.
constexpr float kParticleMaxGridSpan = 1e6f;
constexpr float kParticleSurfaceGap = 0.005f;

struct ParticleColour {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// The data flags of an export: which values each particle gives.
enum : uint32_t {
    kParticleDataFlags = 1u << 0,
    kParticleDataPosition = 1u << 1,
    kParticleDataVelocity = 1u << 2,
    kParticleDataColour = 1u << 3,
    kParticleDataCategory = 1u << 4,
};

// Group flag bits.
enum : uint32_t {
    kParticleGroupSolid = 1u << 0,
    kParticleGroupRigid = 1u << 1,
};

// What a group is made from; the shape belongs to whoever fills it in.
struct ParticleGroupDef {
    uint32_t flags = 0;
    uint32_t groupFlags = 0;
    b2Vec2 position{0, 0};
    float angle = 0;
    b2Vec2 linearVelocity{0, 0};
    float angularVelocity = 0;
    ParticleColour colour;
    float strength = 1;
    const b2Shape* shape = nullptr;
    bool destroyAutomatically = true;
    intptr_t userData = 0;
};

// A group: the contiguous particles [first, first + count). Its mass,
// centre, velocities and inertia are measured at every step; its position
// and angle are those it was made with, moved along while it is rigid.
struct CPhysicsParticleGroup {
    int32_t first = 0;
    int32_t count = 0;
    uint32_t groupFlags = 0;
    float strength = 1;
    bool destroyAutomatically = true;
    intptr_t userData = 0;
    b2Vec2 position{0, 0};
    float angle = 0;
    float mass = 0;
    float inertia = 0;
    b2Vec2 centre{0, 0};
    b2Vec2 linearVelocity{0, 0};
    float angularVelocity = 0;
};

class CPhysicsParticles {
public:
    explicit CPhysicsParticles(b2World* world) : m_world(world) {}

    // The new particle's index, or -1 when the system is full or the values
    // are not finite.
    int32_t Create(uint32_t flags, b2Vec2 position, b2Vec2 velocity, ParticleColour colour, intptr_t userData);
    // Marks the particle a zombie; an index outside [0, count) does nothing.
    void Destroy(int32_t index);
    int32_t Count() const { return static_cast<int32_t>(m_flags.size()); }
    void Step(float dt);

    // Fills the definition's shape, placed by its position and angle, on a
    // grid of stride 0.75 x diameter that starts at floor(lower / stride) x
    // stride of the shape's own box (rows outer, columns inner), keeping the
    // points inside the shape; a point's velocity is the linear velocity
    // plus the angular velocity x its offset from the position. The fill
    // stops when the system is full. Null without a shape, for values that
    // are not finite, or for a grid beyond kParticleMaxGridSpan a side.
    CPhysicsParticleGroup* CreateGroup(const ParticleGroupDef& def);
    // Moves b's particles to just after a's, into a; b is freed at once.
    void JoinGroups(CPhysicsParticleGroup* a, CPhysicsParticleGroup* b);
    void DestroyParticlesInGroup(CPhysicsParticleGroup* group);
    // Marks every particle inside the shape placed by the transform.
    void DestroyParticlesInShape(const b2Shape& shape, const b2Transform& transform);
    // Called with every group the system frees, before the memory goes.
    void SetGroupFreedListener(void (*listener)(void* owner, CPhysicsParticleGroup* group), void* owner) {
        m_groupFreed = listener;
        m_groupFreedOwner = owner;
    }
    ~CPhysicsParticles();
    CPhysicsParticles(const CPhysicsParticles&) = delete;
    CPhysicsParticles& operator=(const CPhysicsParticles&) = delete;

    int32_t MaxCount() const { return m_maxCount; }
    // 0 or less means none; a count below the current one keeps the particles.
    void SetMaxCount(int32_t count) { m_maxCount = count > 0 ? count : 0; }
    float Radius() const { return m_radius; }
    // Refused (kept) when not finite or not above 0.
    void SetRadius(float radius);
    float Density() const { return m_density; }
    void SetDensity(float density);
    float Damping() const { return m_damping; }
    void SetDamping(float damping);
    float GravityScale() const { return m_gravityScale; }
    void SetGravityScale(float scale);
    float ParticleMass() const;

    // The parallel buffers, Count() entries each.
    std::vector<uint32_t>& Flags() { return m_flags; }
    const std::vector<uint32_t>& Flags() const { return m_flags; }
    const std::vector<b2Vec2>& Positions() const { return m_position; }
    const std::vector<b2Vec2>& Velocities() const { return m_velocity; }
    const std::vector<ParticleColour>& Colours() const { return m_colour; }
    const std::vector<intptr_t>& UserData() const { return m_userData; }
    const std::vector<CPhysicsParticleGroup*>& GroupOf() const { return m_groupOf; }

private:
    int32_t Limit() const { return m_maxCount > 0 ? m_maxCount : kParticleHardCap; }
    void Reserve(size_t count);
    void RemoveZombies();
    void ApplyPairTerms(float dt);
    void MoveAndCollide(float dt);
    // Ranges and measures of the groups after a compaction; frees empty ones.
    void UpdateGroups();
    void MeasureGroup(CPhysicsParticleGroup& group) const;
    void MoveRigidGroups();
    void MatchRigidGroups();
    void FreeGroup(CPhysicsParticleGroup* group);
    // Puts a particle just outside a body's surface at `point` and stops
    // its approach to the body with an impulse shared by the two.
    static void Bounce(b2Body* body, b2Vec2 point, b2Vec2 normal, float mass, b2Vec2* p, b2Vec2* v);

    b2World* m_world;
    int32_t m_maxCount = 0;
    float m_radius = 0.5f;
    float m_density = 1;
    float m_damping = 1;
    float m_gravityScale = 1;
    std::vector<uint32_t> m_flags;
    std::vector<b2Vec2> m_position;
    std::vector<b2Vec2> m_velocity;
    std::vector<ParticleColour> m_colour;
    std::vector<intptr_t> m_userData;
    std::vector<CPhysicsParticleGroup*> m_groupOf;
    // A group particle's place in its group's frame, for rigid groups.
    std::vector<b2Vec2> m_local;
    std::vector<CPhysicsParticleGroup*> m_groups;
    void (*m_groupFreed)(void*, CPhysicsParticleGroup*) = nullptr;
    void* m_groupFreedOwner = nullptr;
    // Step scratch: particles sorted by grid cell, velocity and colour changes.
    std::vector<std::pair<int64_t, int32_t>> m_cells;
    std::vector<b2Vec2> m_deltaV;
    std::vector<std::array<int32_t, 4>> m_deltaColour;
};
