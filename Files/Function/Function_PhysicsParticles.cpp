// The particle built-ins: single particles, groups, region deletes, flags
// and the system's tuning, in room units (pixels) and degrees converted to
// metres and radians by the world's scale, and the data copied into
// buffers, and the particles drawn with a sprite.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_Buffer.h"
#include "Files/Function/Function_Physics.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RefKind.h"
#include "Files/Physics/PhysicsGuards.h"
#include "Files/Support/Support_DSTables.h"
#include "Files/Physics/PhysicsParticles.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {
using physics_builtins::kNoWorld;

// The current world's particles, or null after reporting under `name`.
CPhysicsWorld* ParticleWorld(const char* name) {
    // A result that is not null also promises a non-null `particles`, so the built-ins below
    // dereference `world->particles` without testing it again. The test covers both the absence of
    // a world and a world that has no particle system, and both are reported with the same
    // message.
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (world == nullptr || world->particles == nullptr) {
        RuntimeError_Report("%s() %s", name, kNoWorld);
        return nullptr;
    }
    return world;
}

// A script colour (red in the low byte) with an alpha of 0 to 1.
ParticleColour ColourOf(int32_t colour, float alpha) {
    // Going through an unsigned type keeps the right shifts free of sign extension when the script
    // passes a negative number. For 0x102030 the channels come out as r = 0x30, g = 0x20 and b =
    // 0x10.
    const auto bits = static_cast<uint32_t>(colour);
    ParticleColour c;
    c.r = static_cast<uint8_t>(bits & 0xFF);
    c.g = static_cast<uint8_t>((bits >> 8) & 0xFF);
    c.b = static_cast<uint8_t>((bits >> 16) & 0xFF);
    // The fraction is cut off, not rounded: an alpha of 0.5 gives 127.5 and is stored as 127,
    // while 1 gives exactly 255. Values outside 0 to 1 are not clamped but wrap in the low byte,
    // so 2 gives 510 and is stored as 254.
    const float scaled = alpha * 255;
    // The truncation to the low byte wants a value an int holds.
    c.a = std::isfinite(scaled) && std::fabs(scaled) < 2e9f ? static_cast<uint8_t>(static_cast<int32_t>(scaled) & 0xFF)
                                                             : 0;
    return c;
}

// Used on the way in, by F_ParticleGroupBegin; the angle getters undo it by multiplying by 180 and
// dividing by the same pi.
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

// A group getter: 0 for an id that names no group, -1 without a world.
template <typename Read>
void GroupValue(RValue& result, RValue* args, const char* name, Read read) {
    // Set before the world is looked up, so the early return leaves -1 in place and a script can
    // tell a missing world from a missing group, which gives 0.
    RValue_InitReal(&result, -1);
    CPhysicsWorld* world = ParticleWorld(name);
    if (world == nullptr) return;
    // The id is looked up afresh on each call and the pointer is not kept beyond it.
    const CPhysicsParticleGroup* group = world->ParticleGroup(Arg_GetInt32(args, 0));
    // `read` is handed the scale along with the group so that getters of lengths can divide by it;
    // getters of counts, masses, angles and flags ignore that parameter.
    RValue_InitReal(&result, group != nullptr ? read(*group, world->scale) : 0.0);
}
}  // namespace

namespace physics_builtins {
PHYSICS_BUILTIN(F_ParticleDraw) {
    CPhysicsWorld* world = ParticleWorld("physics_particles_draw");
    if (world == nullptr) return;
    // The sprite reference is resolved against the sprite table's current count and slots before
    // anything is drawn, and the resulting index is what the world receives.
    const int32_t sprite = Arg_GetRefBounded(args, 2, REFKIND_SPRITE, Sprite_Count(), Sprite_Slots(), false, false);
    world->DrawParticles(Arg_GetUint32(args, 0), Arg_GetInt32(args, 1), sprite, Arg_GetInt32(args, 3));
}

PHYSICS_BUILTIN(F_ParticleDrawExt) {
    CPhysicsWorld* world = ParticleWorld("physics_particles_draw");
    if (world == nullptr) return;
    const int32_t sprite = Arg_GetRefBounded(args, 2, REFKIND_SPRITE, Sprite_Count(), Sprite_Slots(), false, false);
    world->DrawParticlesExt(Arg_GetUint32(args, 0), Arg_GetInt32(args, 1), sprite, Arg_GetInt32(args, 3),
                            Arg_GetFloat(args, 4), Arg_GetFloat(args, 5), Arg_GetFloat(args, 6),
                            static_cast<uint32_t>(Arg_GetInt32(args, 7)), Arg_GetFloat(args, 8));
}

PHYSICS_BUILTIN(F_ParticleCreate) {
    // The answer that stands when there is no world; otherwise the value returned by Create
    // replaces it.
    RValue_InitReal(&result, -1);
    CPhysicsWorld* world = ParticleWorld("physics_particle_create");
    if (world == nullptr) return;
    // Position and velocity take the same factor because both are lengths, the second per unit of
    // time. With a scale of 0.1, an x of 50 pixels becomes 5 metres.
    const float s = world->scale;
    const b2Vec2 position(Arg_GetFloat(args, 1) * s, Arg_GetFloat(args, 2) * s);
    const b2Vec2 velocity(Arg_GetFloat(args, 3) * s, Arg_GetFloat(args, 4) * s);
    // The last argument is widened to intptr_t, the element type of the user data that
    // F_ParticleSetCategoryFlags compares with its category.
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
    // The range test guards the direct indexing of the flag vector, so an index such as -1 is
    // ignored without a message. The assignment replaces the particle's whole flag word; to add
    // one flag a script must pass the old ones too.
    if (index >= 0 && index < world->particles->Count()) world->particles->Flags()[index] = Arg_GetUint32(args, 1);
}

PHYSICS_BUILTIN(F_ParticleSetCategoryFlags) {
    CPhysicsWorld* world = ParticleWorld("physics_particle_set_category_flags");
    if (world == nullptr) return;
    const int32_t category = Arg_GetInt32(args, 0);
    const uint32_t flags = Arg_GetUint32(args, 1);
    // Both are references to the system's own vectors, so writing through `all` changes the
    // particles at once and nothing has to be stored back.
    std::vector<uint32_t>& all = world->particles->Flags();
    const std::vector<intptr_t>& user = world->particles->UserData();
    // The two vectors run in parallel, entry i of each belonging to the same particle. Category 0
    // matches every particle, so those whose own user data is 0 cannot be picked out alone. The
    // cast back to 32 bits undoes the widening done at creation, which keeps negative categories
    // comparable.
    for (size_t i = 0; i < all.size(); ++i)
        if (category == 0 || static_cast<int32_t>(user[i]) == category) all[i] = flags;
}

PHYSICS_BUILTIN(F_ParticleDeleteRegionCircle) {
    CPhysicsWorld* world = ParticleWorld("physics_particle_delete_region_circle");
    if (world == nullptr) return;
    const float s = world->scale;
    // The circle keeps its default centre at its local origin; the transform passed below is what
    // moves it to the scaled room position.
    b2CircleShape circle;
    circle.m_radius = Arg_GetFloat(args, 2) * s;
    world->particles->DestroyParticlesInShape(
        circle, b2Transform(b2Vec2(Arg_GetFloat(args, 0) * s, Arg_GetFloat(args, 1) * s), b2Rot(0)));
}

PHYSICS_BUILTIN(F_ParticleDeleteRegionBox) {
    CPhysicsWorld* world = ParticleWorld("physics_particle_delete_region_box");
    if (world == nullptr) return;
    const float s = world->scale;
    b2PolygonShape box;
    // SetAsBox takes half extents, so the third and fourth arguments are half the width and half
    // the height. Passing 20 and 10 clears a region 40 by 20 pixels, centred on the given position
    // and not starting at its corner.
    box.SetAsBox(Arg_GetFloat(args, 2) * s, Arg_GetFloat(args, 3) * s);
    world->particles->DestroyParticlesInShape(
        box, b2Transform(b2Vec2(Arg_GetFloat(args, 0) * s, Arg_GetFloat(args, 1) * s), b2Rot(0)));
}

// The list holds x, y pairs in room positions; the first 8 pairs make the
// polygon. Fewer than 3 points, or points that make no polygon, delete
// nothing.
PHYSICS_BUILTIN(F_ParticleDeleteRegionPoly) {
    CPhysicsWorld* world = ParticleWorld("physics_particle_delete_region_poly");
    if (world == nullptr) return;
    CDS_List* list = DS_GetList(Arg_GetInt32(args, 0));
    // Leaves before any item is read when the id names no list or the list is empty.
    if (list == nullptr || list->Size() <= 0) return;
    b2Vec2 points[b2_maxPolygonVertices];
    // Halving drops an unpaired last value, and the cap keeps the loop inside the fixed array. A
    // list of 7 values gives 3 points; one of 20 values gives 10 pairs, cut to 8.
    const int32_t count = std::min(list->Size() / 2, static_cast<int32_t>(b2_maxPolygonVertices));
    for (int32_t k = 0; k < count; ++k)
        points[k] = b2Vec2(static_cast<float>(RValue_ToReal(list->GetItem(2 * k))) * world->scale,
                           static_cast<float>(RValue_ToReal(list->GetItem(2 * k + 1))) * world->scale);
    // This has to come before Set, since Box2D asserts on polygons it cannot build. Only the first
    // `count` entries of `points` have been filled, so the guard and Set are both given the count.
    if (!PhysicsGuard_PolygonPointsValid(points, count)) return;
    b2PolygonShape polygon;
    polygon.Set(points, count);
    // The points are already world positions in metres, so the transform neither moves nor turns
    // them, unlike the circle and box regions, which are built around the origin.
    world->particles->DestroyParticlesInShape(polygon, b2Transform(b2Vec2(0, 0), b2Rot(0)));
}

PHYSICS_BUILTIN(F_ParticleGroupBegin) {
    CPhysicsWorld* world = ParticleWorld("physics_particle_group_begin");
    if (world == nullptr) return;
    const float s = world->scale;
    // Nothing is created in this function: the definition goes to the world, the shape and point
    // built-ins that follow work on that same world, and F_ParticleGroupEnd hands back the id. A
    // script therefore calls begin, then the shape, then end.
    ParticleGroupDef def;
    def.flags = Arg_GetUint32(args, 0);
    def.groupFlags = Arg_GetUint32(args, 1);
    def.position = b2Vec2(Arg_GetFloat(args, 2) * s, Arg_GetFloat(args, 3) * s);
    // The angle changes sign as well as unit, so 90 degrees is stored as about -1.5708 radians.
    // The angular velocity below is converted without the sign change.
    def.angle = -Arg_GetFloat(args, 4) * kDegreesToRadians;
    def.linearVelocity = b2Vec2(Arg_GetFloat(args, 5) * s, Arg_GetFloat(args, 6) * s);
    def.angularVelocity = Arg_GetFloat(args, 7) * kDegreesToRadians;
    def.colour = ColourOf(Arg_GetInt32(args, 8), Arg_GetFloat(args, 9));
    def.strength = Arg_GetFloat(args, 10);
    // Scripts have no argument for this; each group begun here carries it.
    def.destroyAutomatically = true;
    def.userData = static_cast<intptr_t>(Arg_GetInt32(args, 11));
    world->BeginParticleGroup(def);
}

PHYSICS_BUILTIN(F_ParticleGroupCircle) {
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_circle"))
        world->SetParticleGroupCircle(Arg_GetFloat(args, 0) * world->scale);
}

PHYSICS_BUILTIN(F_ParticleGroupBox) {
    CPhysicsWorld* world = ParticleWorld("physics_particle_group_box");
    if (world == nullptr) return;
    float w = Arg_GetFloat(args, 0), h = Arg_GetFloat(args, 1);
    // A size of exactly 0 is replaced by one room unit before scaling, so at a scale of 0.1 it
    // becomes 0.1 metres instead of a box without extent. Other values, negative ones included,
    // pass through unchanged.
    if (w == 0) w = 1;
    if (h == 0) h = 1;
    world->SetParticleGroupBox(w * world->scale, h * world->scale);
}

PHYSICS_BUILTIN(F_ParticleGroupPolygon) {
    // Takes no arguments from the script: the corners come one at a time through
    // F_ParticleGroupAddPoint.
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_polygon")) world->SetParticleGroupPolygon();
}

PHYSICS_BUILTIN(F_ParticleGroupAddPoint) {
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_add_point"))
        world->AddParticleGroupPoint(b2Vec2(Arg_GetFloat(args, 0) * world->scale, Arg_GetFloat(args, 1) * world->scale));
}

PHYSICS_BUILTIN(F_ParticleGroupEnd) {
    // Stays -1 without a world; otherwise the value from EndParticleGroup is the id that the group
    // getters, join and delete take.
    RValue_InitReal(&result, -1);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_end"))
        RValue_InitReal(&result, world->EndParticleGroup());
}

PHYSICS_BUILTIN(F_ParticleGroupJoin) {
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_join"))
        world->JoinParticleGroups(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

PHYSICS_BUILTIN(F_ParticleGroupDelete) {
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_delete"))
        world->DeleteParticleGroup(Arg_GetInt32(args, 0));
}

PHYSICS_BUILTIN(F_ParticleGroupCount) {
    GroupValue(result, args, "physics_particle_group_count",
               [](const CPhysicsParticleGroup& g, float) { return static_cast<double>(g.count); });
}
PHYSICS_BUILTIN(F_ParticleGroupGetMass) {
    // Mass, like inertia below, is returned in the world's own units, with no conversion to
    // pixels.
    GroupValue(result, args, "physics_particle_group_get_mass",
               [](const CPhysicsParticleGroup& g, float) { return static_cast<double>(g.mass); });
}
PHYSICS_BUILTIN(F_ParticleGroupGetInertia) {
    GroupValue(result, args, "physics_particle_group_get_inertia",
               [](const CPhysicsParticleGroup& g, float) { return static_cast<double>(g.inertia); });
}
PHYSICS_BUILTIN(F_ParticleGroupGetCentreX) {
    // Dividing undoes the multiplication applied to incoming positions: a centre at 5 metres with
    // a scale of 0.1 reads as 50 pixels.
    GroupValue(result, args, "physics_particle_group_get_centre_x",
               [](const CPhysicsParticleGroup& g, float s) { return static_cast<double>(g.centre.x / s); });
}
PHYSICS_BUILTIN(F_ParticleGroupGetCentreY) {
    GroupValue(result, args, "physics_particle_group_get_centre_y",
               [](const CPhysicsParticleGroup& g, float s) { return static_cast<double>(g.centre.y / s); });
}
PHYSICS_BUILTIN(F_ParticleGroupGetVelX) {
    // A velocity is a length per unit of time, so only its length part needs the scale, just as in
    // F_ParticleGroupBegin.
    GroupValue(result, args, "physics_particle_group_get_vel_x",
               [](const CPhysicsParticleGroup& g, float s) { return static_cast<double>(g.linearVelocity.x / s); });
}
PHYSICS_BUILTIN(F_ParticleGroupGetVelY) {
    GroupValue(result, args, "physics_particle_group_get_vel_y",
               [](const CPhysicsParticleGroup& g, float s) { return static_cast<double>(g.linearVelocity.y / s); });
}
PHYSICS_BUILTIN(F_ParticleGroupGetAngVel) {
    GroupValue(result, args, "physics_particle_group_get_ang_vel", [](const CPhysicsParticleGroup& g, float) {
        // The inverse of kDegreesToRadians: 3.1415927 radians per second reads as 180 degrees per
        // second.
        return static_cast<double>(g.angularVelocity * 180.0f / 3.1415927f);
    });
}
PHYSICS_BUILTIN(F_ParticleGroupGetX) {
    GroupValue(result, args, "physics_particle_group_get_x",
               [](const CPhysicsParticleGroup& g, float s) { return static_cast<double>(g.position.x / s); });
}
PHYSICS_BUILTIN(F_ParticleGroupGetY) {
    GroupValue(result, args, "physics_particle_group_get_y",
               [](const CPhysicsParticleGroup& g, float s) { return static_cast<double>(g.position.y / s); });
}
PHYSICS_BUILTIN(F_ParticleGroupGetAngle) {
    GroupValue(result, args, "physics_particle_group_get_angle", [](const CPhysicsParticleGroup& g, float) {
        return static_cast<double>(g.angle * 180.0f / 3.1415927f);
    });
}
PHYSICS_BUILTIN(F_ParticleGetGroupFlags) {
    // A double holds any 32-bit flag word exactly, so the script can test single bits of the
    // result without loss.
    GroupValue(result, args, "physics_particle_get_group_flags",
               [](const CPhysicsParticleGroup& g, float) { return static_cast<double>(g.groupFlags); });
}
PHYSICS_BUILTIN(F_ParticleSetGroupFlags) {
    CPhysicsWorld* world = ParticleWorld("physics_particle_set_group_flags");
    if (world == nullptr) return;
    // An id that names no group is ignored without a message. For a found group the new word
    // replaces all its flags and is not merged with them.
    if (CPhysicsParticleGroup* group = world->ParticleGroup(Arg_GetInt32(args, 0)))
        group->groupFlags = Arg_GetUint32(args, 1);
}

// The data built-ins always give -1.
PHYSICS_BUILTIN(F_ParticleGetData) {
    RValue_InitReal(&result, -1);
    CPhysicsWorld* world = ParticleWorld("physics_particle_data");
    if (world == nullptr) return;
    IBuffer* buffer = BufferArg(args, 0, "Illegal Buffer Index");
    // The last two arguments are a first index and an end that is not included, so this range
    // covers the whole system and is empty when there are no particles.
    if (buffer != nullptr) world->WriteParticleData(buffer, Arg_GetUint32(args, 1), 0, world->particles->Count());
}

PHYSICS_BUILTIN(F_ParticleGetDataParticle) {
    RValue_InitReal(&result, -1);
    CPhysicsWorld* world = ParticleWorld("physics_particle_get_data_particle");
    if (world == nullptr) return;
    const int32_t index = Arg_GetInt32(args, 0);
    // The buffer is looked up before the index is tested, so the buffer argument is checked even
    // when the index turns out to be out of range.
    IBuffer* buffer = BufferArg(args, 1, "Illegal Buffer Index");
    // An index at the top would make an end past it wrap.
    if (buffer != nullptr && index >= 0 && index < world->particles->Count())
        world->WriteParticleData(buffer, Arg_GetUint32(args, 2), index, index + 1);
}

PHYSICS_BUILTIN(F_ParticleGroupGetData) {
    RValue_InitReal(&result, -1);
    CPhysicsWorld* world = ParticleWorld("physics_particle_group_get_data");
    if (world == nullptr) return;
    const CPhysicsParticleGroup* group = world->ParticleGroup(Arg_GetInt32(args, 0));
    IBuffer* buffer = BufferArg(args, 1, "Illegal Buffer Index");
    // A group's particles occupy one unbroken run of indices: a first of 10 and a count of 5 cover
    // particles 10 to 14, with 15 as the excluded end.
    if (buffer != nullptr && group != nullptr)
        world->WriteParticleData(buffer, Arg_GetUint32(args, 2), group->first, group->first + group->count);
}

PHYSICS_BUILTIN(F_ParticleCount) {
    // Lets a script tell a missing world, -1, from a system that holds no particles, 0.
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
    // The radius is the one tuning value here that is a length, so it alone is converted back to
    // pixels; density, damping and gravity scale are returned as the system holds them.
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
    // Mirrors F_ParticleGetRadius: a radius of 5 pixels at a scale of 0.1 is stored as 0.5 metres
    // and reads back as 5.
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_set_radius"))
        world->particles->SetRadius(Arg_GetFloat(args, 0) * world->scale);
}
PHYSICS_BUILTIN(F_ParticleSetDensity) {
    // Passed on without scaling, so the number is in the world's units and not per square pixel.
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
