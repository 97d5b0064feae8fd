// The particle built-ins: single particles, flags and the system's tuning,
// in room units (pixels) converted to metres by the world's scale. The
// group, region, data and drawing built-ins still stand in and do nothing.
#include <cmath>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_Physics.h"
#include "Files/Physics/PhysicsParticles.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {
using physics_builtins::kNoWorld;

// The current world's particles, or null after reporting under `name`.
CPhysicsWorld* ParticleWorld(const char* name) {
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (world == nullptr || world->particles == nullptr) {
        RuntimeError_Report("%s() %s", name, kNoWorld);
        return nullptr;
    }
    return world;
}

// A script colour (red in the low byte) with an alpha of 0 to 1.
ParticleColour ColourOf(int32_t colour, float alpha) {
    const auto bits = static_cast<uint32_t>(colour);
    ParticleColour c;
    c.r = static_cast<uint8_t>(bits & 0xFF);
    c.g = static_cast<uint8_t>((bits >> 8) & 0xFF);
    c.b = static_cast<uint8_t>((bits >> 16) & 0xFF);
    const float scaled = alpha * 255;
    // The truncation to the low byte wants a value an int holds.
    c.a = std::isfinite(scaled) && std::fabs(scaled) < 2e9f ? static_cast<uint8_t>(static_cast<int32_t>(scaled) & 0xFF)
                                                             : 0;
    return c;
}
}  // namespace

namespace physics_builtins {
PHYSICS_BUILTIN(F_ParticleStandIn) {}

PHYSICS_BUILTIN(F_ParticleCreate) {
    RValue_InitReal(&result, -1);
    CPhysicsWorld* world = ParticleWorld("physics_particle_create");
    if (world == nullptr) return;
    const float s = world->scale;
    const b2Vec2 position(Arg_GetFloat(args, 1) * s, Arg_GetFloat(args, 2) * s);
    const b2Vec2 velocity(Arg_GetFloat(args, 3) * s, Arg_GetFloat(args, 4) * s);
    const int32_t index = world->particles->Create(Arg_GetUint32(args, 0), position, velocity,
                                                   ColourOf(Arg_GetInt32(args, 5), Arg_GetFloat(args, 6)),
                                                   static_cast<intptr_t>(Arg_GetInt32(args, 7)));
    RValue_InitReal(&result, index);
}

PHYSICS_BUILTIN(F_ParticleDelete) {
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_delete")) world->particles->Destroy(Arg_GetInt32(args, 0));
}

PHYSICS_BUILTIN(F_ParticleSetFlags) {
    CPhysicsWorld* world = ParticleWorld("physics_particle_set_flags");
    if (world == nullptr) return;
    const int32_t index = Arg_GetInt32(args, 0);
    if (index >= 0 && index < world->particles->Count()) world->particles->Flags()[index] = Arg_GetUint32(args, 1);
}

PHYSICS_BUILTIN(F_ParticleSetCategoryFlags) {
    CPhysicsWorld* world = ParticleWorld("physics_particle_set_category_flags");
    if (world == nullptr) return;
    const int32_t category = Arg_GetInt32(args, 0);
    const uint32_t flags = Arg_GetUint32(args, 1);
    std::vector<uint32_t>& all = world->particles->Flags();
    const std::vector<intptr_t>& user = world->particles->UserData();
    for (size_t i = 0; i < all.size(); ++i)
        if (category == 0 || static_cast<int32_t>(user[i]) == category) all[i] = flags;
}

PHYSICS_BUILTIN(F_ParticleCount) {
    RValue_InitReal(&result, -1);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_count"))
        RValue_InitReal(&result, world->particles->Count());
}

PHYSICS_BUILTIN(F_ParticleGetMaxCount) {
    RValue_InitReal(&result, -1);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_max_count"))
        RValue_InitReal(&result, world->particles->MaxCount());
}
PHYSICS_BUILTIN(F_ParticleGetRadius) {
    RValue_InitReal(&result, -1);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_radius"))
        RValue_InitReal(&result, world->particles->Radius() / world->scale);
}
PHYSICS_BUILTIN(F_ParticleGetDensity) {
    RValue_InitReal(&result, -1);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_density"))
        RValue_InitReal(&result, world->particles->Density());
}
PHYSICS_BUILTIN(F_ParticleGetDamping) {
    RValue_InitReal(&result, -1);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_damping"))
        RValue_InitReal(&result, world->particles->Damping());
}
PHYSICS_BUILTIN(F_ParticleGetGravityScale) {
    RValue_InitReal(&result, -1);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_gravity_scale"))
        RValue_InitReal(&result, world->particles->GravityScale());
}

PHYSICS_BUILTIN(F_ParticleSetMaxCount) {
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_set_max_count"))
        world->particles->SetMaxCount(Arg_GetInt32(args, 0));
}
PHYSICS_BUILTIN(F_ParticleSetRadius) {
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_set_radius"))
        world->particles->SetRadius(Arg_GetFloat(args, 0) * world->scale);
}
PHYSICS_BUILTIN(F_ParticleSetDensity) {
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_set_density"))
        world->particles->SetDensity(Arg_GetFloat(args, 0));
}
PHYSICS_BUILTIN(F_ParticleSetDamping) {
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_set_damping"))
        world->particles->SetDamping(Arg_GetFloat(args, 0));
}
PHYSICS_BUILTIN(F_ParticleSetGravityScale) {
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_set_gravity_scale"))
        world->particles->SetGravityScale(Arg_GetFloat(args, 0));
}
}  // namespace physics_builtins
