// The body an instance gets from its object's physics settings.
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Object_Class.h"
#include "Files/Physics/Physics.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/Room.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {

// Builds the body of an instance whose object uses physics, in the room's
// world: out of line, so that every instance made in a room without a world
// (or of an object without physics) pays only the tests below.
[[gnu::noinline]] void BuildInstanceBody(CInstance* instance, CRoom* room, const CObject* object) {
    if (!Sprite_Exists(instance->i_spriteindex)) return;
    CPhysicsWorld* world = room->m_pPhysicsWorld;
    if (object->m_ShapePointCount < 1) {
        g_RunnerConsole->Output("Physics data with no vertices found, ignoring\n");
        return;
    }
    const float k = world->scale;
    const float xs = instance->i_imagescalex, ys = instance->i_imagescaley;
    const ObjectShapePoint* points = object->m_pShapePoints;
    const int32_t count = object->m_ShapePointCount;
    CPhysicsFixture* fixture = CPhysicsFixture_Create();
    float ox = 0, oy = 0;
    bool built = true;
    if (object->m_ShapeKind == 0) {
        if (count < 2) {
            ErrorHook_Report("Corrupt shape data for %s\n", Object_GetDisplayName(instance));
            built = false;
        } else if (std::fabs(xs - ys) >= 0.0001f) {
            ErrorHook_Report("Image scale for physics object using circle collision should not vary across axes: %s\n",
                             Object_GetDisplayName(instance));
            built = false;
        } else {
            fixture->SetCircleShape(k * points[1].x * xs);
            ox = -points[0].x * xs;
            oy = -points[0].y * xs;
        }
    } else {
        fixture->SetPolygonShape();
        // A mirrored instance lists the points the other way round, so that
        // the outline keeps its winding.
        const bool reversed = xs * ys < 0;
        for (int32_t i = 0; i < count; ++i) {
            const ObjectShapePoint& p = points[reversed ? count - 1 - i : i];
            fixture->AddPoint(p.x * k * xs, p.y * k * ys);
        }
    }
    if (built) {
        fixture->def.density = object->m_Density;
        fixture->def.restitution = object->m_Restitution;
        fixture->def.filter.groupIndex = static_cast<int16_t>(object->m_CollisionGroup);
        fixture->linearDamping = object->m_LinearDamping;
        fixture->angularDamping = object->m_AngularDamping;
        fixture->def.friction = object->m_Friction;
        fixture->def.isSensor = object->m_Sensor;
        fixture->awake = object->m_Awake;
        if (object->m_Kinematic) fixture->kinematic = true;
        world->CreateFixture(fixture, instance, true, ox, oy);
    }
    CPhysicsFixture_Delete(fixture->id);
}

}  // namespace

void Physics_CreateInstanceBody(CInstance* instance, CRoom* room) {
    if (instance == nullptr || room == nullptr || room->m_pPhysicsWorld == nullptr) return;
    const CObject* object = instance->i_object;
    if (object == nullptr || !object->m_UsesPhysics) return;
    BuildInstanceBody(instance, room, object);
}
