// The world, fixture-definition, binding, body, material, overlap, debug
// drawing and ray-cast built-ins, and the table of all the physics built-ins
// (the joints' and particles' routines are in files of their own).
#include "Files/Function/Function_Physics.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/StructInit.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Physics/Physics.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsGuards.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Variable/Variable_BuiltInSupport.h"

using namespace physics_builtins;

namespace physics_builtins {
// Carries out the script calls on physics worlds, fixture definitions, bodies and ray casts, and
// registers them with those for joints and particles. A room's world comes first, since it holds
// the scale that turns room lengths into Box2D lengths. Fixture definitions are then filled in by
// id and bound to instances, after which the body functions work on the calling instance. SelfBody
// finds that body quietly; World, Fixture and Body report what is missing and return null, on
// which their callers stop.
CPhysicsObject* SelfBody(CInstance* self) {
    CInstance* instance = builtin_var::InstanceOf(self);
    if (instance == nullptr) return nullptr;
    auto* object = static_cast<CPhysicsObject*>(instance->PhysicsObject());
    // An object without a Box2D body counts as none, so callers may use object->body without
    // testing it again.
    return object != nullptr && object->body != nullptr ? object : nullptr;
}
}  // namespace physics_builtins

namespace {
// Any one of these flags is enough for ForEachTarget to pass over an instance. The ray cast has
// its own loop and does not use this mask.
constexpr uint32_t kSkippedFlags = INSTFLAG_MARKED | INSTFLAG_DEACTIVATED | INSTFLAG_DESTROY_PENDING;

// Check W: the current room's world, reported when missing.
CPhysicsWorld* World() {
    // The text is passed through "%s", so a percent sign in it would not be taken for a format.
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (world == nullptr) RuntimeError_Report("%s", kNoWorld);
    return world;
}

// Check F.
CPhysicsFixture* Fixture(RValue* args, int index) {
    // Scripts hold only the id, so the definition is looked up again at each call and an id that
    // was deleted gives null here.
    CPhysicsFixture* fixture = CPhysicsFixture_Find(Arg_GetInt32(args, index));
    if (fixture == nullptr) RuntimeError_Report("%s", kNoFixture);
    return fixture;
}

// Check P.
CPhysicsObject* Body(CInstance* self) {
    CPhysicsObject* object = SelfBody(self);
    if (object == nullptr) RuntimeError_Report("%s", kNoBody);
    return object;
}

// The instances a target names, with the flags a built-in skips.
template <typename Visit>
void ForEachTarget(int32_t target, CInstance* self, CInstance* other, Visit visit) {
    CInstanceIterator it;
    it.Init(target, self, other, false);
    // The step moves the iterator and then reloads current, so the continue statements below still
    // advance.
    for (ZZObjectBase* current = it.Current(); current != nullptr; it.Next(), current = it.Current()) {
        if (!IsInstanceObject(current)) continue;
        CInstance* instance = AsCInstance(current);
        if ((instance->m_Instflags & kSkippedFlags) != 0) continue;
        // A visitor returns false to end the walk early, as the overlap test does at its first
        // hit; the other visitors return true to reach all the matches.
        if (!visit(instance)) return;
    }
}

PHYSICS_BUILTIN(F_PhysicsWorldCreate) {
    if (Run_Room == nullptr) {
        RuntimeError_Report("No room is available to create a physics world for");
        return;
    }
    const float scale = Arg_GetFloat(args, 0);
    // Written as !(scale > 0) so that NaN, for which any comparison is false, is refused along
    // with 0 and negative numbers.
    if (!(scale > 0) || !Physics_Finite(scale)) {
        RuntimeError_Report("physics_world_create: the scale must be a number above 0");
        return;
    }
    // The frame rate is cut to a whole number: 59.94 becomes 59.
    const int32_t speed = static_cast<int32_t>(FrameTimer::GetFPS());
    // A second call keeps the existing world and changes only its scale and speed. Lengths that
    // were already converted with the old scale are not converted again here.
    if (CPhysicsWorld* world = Run_Room->m_pPhysicsWorld) {
        world->scale = scale;
        world->updateSpeed = speed;
    } else {
        Run_Room->m_pPhysicsWorld = new CPhysicsWorld(speed, scale);
    }
}

// Tells a missing room from a missing world, each with its own message. The output is written only
// when there is a room, so callers must not read it after a false answer.
bool RoomAndWorld(CPhysicsWorld** world) {
    if (Run_Room == nullptr) {
        RuntimeError_Report("No room is available to create a physics world for");
        return false;
    }
    *world = World();
    return *world != nullptr;
}

PHYSICS_BUILTIN(F_PhysicsWorldGravity) {
    CPhysicsWorld* world;
    if (!RoomAndWorld(&world)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    if (!Physics_Finite(x) || !Physics_Finite(y)) {
        PhysicsGuard_Refuse("physics_world_gravity: the gravity must be finite");
        return;
    }
    // Gravity is passed on without the world's scale, unlike the lengths given to the shape
    // functions.
    world->SetGravity(x, y);
}

PHYSICS_BUILTIN(F_PhysicsWorldUpdateSpeed) {
    CPhysicsWorld* world;
    if (RoomAndWorld(&world)) world->updateSpeed = Arg_GetInt32(args, 0);
}

PHYSICS_BUILTIN(F_PhysicsWorldUpdateIterations) {
    CPhysicsWorld* world;
    if (RoomAndWorld(&world)) world->iterations = Arg_GetInt32(args, 0);
}

PHYSICS_BUILTIN(F_PhysicsWorldDrawDebug) {
    if (CPhysicsWorld* world = World()) world->DrawDebug(Arg_GetUint32(args, 0));
}

PHYSICS_BUILTIN(F_PhysicsPauseEnable) {
    // Asks for the world directly instead of through World(), because this function reports a
    // message of its own.
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (world == nullptr) {
        RuntimeError_Report("physics_pause_enable() The current room does not have a physics world representation");
        return;
    }
    world->paused = Arg_GetBool(args, 0);
}

// The new definition is empty of settings from the script; the number returned is what the other
// fixture functions take as argument 0.
PHYSICS_BUILTIN(F_PhysicsFixtureCreate) { RValue_InitReal(&result, CPhysicsFixture_Create()->id); }

// The id goes straight to the delete function without the check in Fixture(), so an unknown id
// raises no report at this point.
PHYSICS_BUILTIN(F_PhysicsFixtureDelete) { CPhysicsFixture_Delete(Arg_GetInt32(args, 0)); }

PHYSICS_BUILTIN(F_PhysicsFixtureSetKinematic) {
    // Takes no value and only switches the flag on; nothing in the table below switches it off
    // again.
    if (CPhysicsFixture* f = Fixture(args, 0)) f->kinematic = true;
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetAwake) {
    if (CPhysicsFixture* f = Fixture(args, 0)) f->awake = Arg_GetBool(args, 1);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetDensity) {
    CPhysicsFixture* f = Fixture(args, 0);
    if (f == nullptr) return;
    float density = Arg_GetFloat(args, 1);
    // NaN fails the comparison and is refused too. A refused density is replaced by 0 and stored,
    // so the earlier setting is lost: after 2, a call with -1 leaves 0. Box2D gives a fixture of
    // density 0 no mass.
    if (!(density >= 0) || !Physics_Finite(density)) {
        PhysicsGuard_Refuse("physics_fixture_set_density: the density must be 0 or more");
        density = 0;
    }
    f->def.density = density;
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetRestitution) {
    if (CPhysicsFixture* f = Fixture(args, 0)) f->def.restitution = Arg_GetFloat(args, 1);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetFriction) {
    CPhysicsFixture* f = Fixture(args, 0);
    if (f == nullptr) return;
    const float friction = Arg_GetFloat(args, 1);
    // A negative friction is raised to 0 without a message: -0.5 is stored as 0.
    f->def.friction = friction < 0 ? 0 : friction;
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetCollisionGroup) {
    // Keeps the low 16 bits and reads them as a signed number, the type of Box2D's group index:
    // 65535 becomes -1 and 40000 becomes -25536. The sign matters, since fixtures sharing a
    // negative group do not collide and those sharing a positive one do.
    if (CPhysicsFixture* f = Fixture(args, 0))
        f->def.filter.groupIndex = static_cast<int16_t>(static_cast<uint16_t>(Arg_GetInt32(args, 1) & 0xFFFF));
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetSensor) {
    if (CPhysicsFixture* f = Fixture(args, 0)) f->def.isSensor = Arg_GetBool(args, 1);
}

float Damping(RValue* args, int index) {
    const float damping = Arg_GetFloat(args, index);
    // The good case is tested first, so NaN, which fails the comparison, falls through to the
    // refusal. The caller stores whatever is returned, which makes a refused damping 0 and not the
    // previous value.
    if (damping >= 0 && Physics_Finite(damping)) return damping;
    PhysicsGuard_Refuse("The damping must be 0 or more");
    return 0;
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetLinearDamping) {
    if (CPhysicsFixture* f = Fixture(args, 0)) f->linearDamping = Damping(args, 1);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetAngularDamping) {
    if (CPhysicsFixture* f = Fixture(args, 0)) f->angularDamping = Damping(args, 1);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetCircleShape) {
    CPhysicsFixture* f = Fixture(args, 0);
    if (f == nullptr) return;
    // The scale lives in the world, so a shape with sizes can be set only once the room has one.
    // The scale in force at this call is the one that counts.
    CPhysicsWorld* world = World();
    if (world == nullptr) return;
    // Checked after the multiplication, so a product that overflows to infinity is caught as well.
    // With a scale of 0.1, a radius of 32 becomes 3.2.
    float radius = Arg_GetFloat(args, 1) * world->scale;
    if (!(radius >= 0) || !Physics_Finite(radius)) {
        PhysicsGuard_Refuse("physics_fixture_set_circle_shape: the radius must be 0 or more");
        // The call carries on with 0, so the definition still becomes a circle.
        radius = 0;
    }
    f->SetCircleShape(radius);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetBoxShape) {
    CPhysicsFixture* f = Fixture(args, 0);
    if (f == nullptr) return;
    CPhysicsWorld* world = World();
    if (world == nullptr) return;
    f->SetBoxShape(Arg_GetFloat(args, 1) * world->scale, Arg_GetFloat(args, 2) * world->scale);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetEdgeShape) {
    CPhysicsFixture* f = Fixture(args, 0);
    if (f == nullptr) return;
    CPhysicsWorld* world = World();
    if (world == nullptr) return;
    const float s = world->scale;
    const b2Vec2 a(Arg_GetFloat(args, 1) * s, Arg_GetFloat(args, 2) * s);
    const b2Vec2 b(Arg_GetFloat(args, 3) * s, Arg_GetFloat(args, 4) * s);
    // The ends are compared after scaling, by squared distance to spare a square root. Ends closer
    // than Box2D's length tolerance are refused: with a scale of 0.1, ends 0.04 apart become 0.004
    // apart, below the usual 0.005. On refusal the definition keeps the shape it had.
    if (!Physics_Finite(a) || !Physics_Finite(b) || b2DistanceSquared(a, b) <= b2_linearSlop * b2_linearSlop) {
        PhysicsGuard_Refuse("physics_fixture_set_edge_shape: the ends must be finite and apart");
        return;
    }
    f->SetEdgeShape(a.x, a.y, b.x, b.y);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetPolygonShape) {
    // Only chooses the kind of shape; its corners follow one at a time through
    // physics_fixture_add_point, so this call has to come before them.
    if (CPhysicsFixture* f = Fixture(args, 0)) f->SetPolygonShape();
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetChainShape) {
    CPhysicsFixture* f = Fixture(args, 0);
    if (f != nullptr) f->SetChainShape(Arg_GetBool(args, 1));
}

PHYSICS_BUILTIN(F_PhysicsFixtureAddPoint) {
    CPhysicsFixture* f = Fixture(args, 0);
    if (f == nullptr) return;
    CPhysicsWorld* world = World();
    if (world == nullptr) return;
    const float x = Arg_GetFloat(args, 1) * world->scale, y = Arg_GetFloat(args, 2) * world->scale;
    // A refused point is left out and the call ends; the points added earlier stay as they are.
    if (!Physics_Finite(x) || !Physics_Finite(y)) {
        PhysicsGuard_Refuse("physics_fixture_add_point: the point must be finite");
        return;
    }
    // The rules on kind, order and count are checked inside AddPoint, which answers false when the
    // point does not fit them.
    if (!f->AddPoint(x, y))
        RuntimeError_Report(
            "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
}

// Shared by both bind functions; the plain one passes an offset of 0, 0. One definition can be
// bound to many instances, with one CreateFixture call for each.
void BindFixture(RValue& result, CInstance* self, int32_t id, int32_t target, float ox, float oy) {
    // Both error returns below leave this -1 as the answer.
    RValue_InitReal(&result, -1);
    CPhysicsFixture* fixture = CPhysicsFixture_Find(id);
    if (fixture == nullptr) {
        RuntimeError_Report("%s", kNoFixture);
        return;
    }
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (world == nullptr) {
        RuntimeError_Report("Cannot bind a fixture if no physics world exists for the current room");
        return;
    }
    // Only the id from the last instance is returned: a target matching three instances creates
    // three fixtures and gives the id of the third. With no match the answer stays -1.
    int32_t last = -1;
    ForEachTarget(target, self, self, [&](CInstance* instance) {
        // The offset is handed over as the script gave it, without the scaling that the shape
        // functions apply.
        last = world->CreateFixture(fixture, instance, false, ox, oy);
        return true;
    });
    RValue_InitReal(&result, last);
}

PHYSICS_BUILTIN(F_PhysicsFixtureBind) {
    BindFixture(result, self, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), 0, 0);
}

PHYSICS_BUILTIN(F_PhysicsFixtureBindExt) {
    BindFixture(result, self, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetFloat(args, 2),
                Arg_GetFloat(args, 3));
}

// The body built-ins with a point and a vector in room units and newtons.
template <void (CPhysicsObject::*Apply)(float, float, float, float)>
PHYSICS_BUILTIN(F_PhysicsApplyAt) {
    // The template argument chooses force or impulse, world or local, so one body serves four
    // table entries. Only the point is scaled: with a scale of 0.1, the point 320, 160 becomes 32,
    // 16 while the vector is passed unchanged.
    CPhysicsObject* body = Body(self);
    if (body == nullptr) return;
    CPhysicsWorld* world = World();
    if (world == nullptr) return;
    (body->*Apply)(Arg_GetFloat(args, 0) * world->scale, Arg_GetFloat(args, 1) * world->scale,
                   Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
}

PHYSICS_BUILTIN(F_PhysicsApplyTorque) {
    if (CPhysicsObject* body = Body(self)) body->ApplyTorque(Arg_GetFloat(args, 0));
}

PHYSICS_BUILTIN(F_PhysicsApplyAngularImpulse) {
    CPhysicsObject* body = Body(self);
    // World() is called here just for its check and its report; an angular impulse holds no length
    // to scale.
    if (body == nullptr || World() == nullptr) return;
    body->ApplyAngularImpulse(Arg_GetFloat(args, 0));
}

PHYSICS_BUILTIN(F_PhysicsMassProperties) {
    CPhysicsObject* body = Body(self);
    if (body == nullptr) return;
    CPhysicsWorld* world = World();
    if (world == nullptr) return;
    // Only the two middle arguments are lengths and take the scale; the first and the last go
    // through unchanged.
    body->SetMassProperties(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1) * world->scale,
                            Arg_GetFloat(args, 2) * world->scale, Arg_GetFloat(args, 3));
}

PHYSICS_BUILTIN(F_PhysicsDrawDebug) {
    CPhysicsWorld* world = World();
    // The test on the scale guards the division below against 0.
    if (world == nullptr || !(world->scale > 0)) return;
    // Uses SelfBody and not Body, so an instance without a body draws nothing and raises no error.
    // The factor leads back from world to room lengths: a scale of 0.1 gives 10.
    if (CPhysicsObject* body = SelfBody(self)) body->DrawDebug(1.0f / world->scale);
}

PHYSICS_BUILTIN(F_PhysicsTestOverlap) {
    // The answer is 0 unless a pair of shapes below is found to overlap, so each early return
    // means no overlap.
    RValue_InitReal(&result, 0);
    CPhysicsObject* body = Body(self);
    if (body == nullptr) return;
    int32_t target = Arg_GetInt32(args, 3);
    // Cannot be null here: Body() succeeded, and it finds the body through this same lookup.
    CInstance* me = builtin_var::InstanceOf(self);
    // The self keyword is replaced by the caller's own id, so that the walk below starts from a
    // definite instance.
    if (target == TARGET_SELF) target = me->i_id;
    CPhysicsWorld* world = World();
    if (world == nullptr) return;
    const float x = Arg_GetFloat(args, 0) * world->scale, y = Arg_GetFloat(args, 1) * world->scale;
    // From degrees to radians: 90 becomes about 1.5708.
    const float angle = Arg_GetFloat(args, 2) * kPhysicsPi / 180.0f;
    if (!Physics_Finite(x) || !Physics_Finite(y) || !Physics_Finite(angle)) return;
    // The caller's shapes are tested as if its body stood at this place and angle; the body itself
    // is not moved. The other bodies are tested where they are.
    const b2Transform place(b2Vec2(x, y), b2Rot(angle));
    ForEachTarget(target, self, other, [&](CInstance* instance) {
        auto* them = static_cast<CPhysicsObject*>(instance->PhysicsObject());
        // Returning true skips an instance without a body and goes on with the next one.
        if (them == nullptr || them->body == nullptr) return true;
        // Tries each fixture of the caller against each fixture of the other body: 2 against 3
        // means up to 6 tests, and the first hit ends the whole walk.
        for (const b2Fixture* mine = body->body->GetFixtureList(); mine != nullptr; mine = mine->GetNext()) {
            for (const b2Fixture* theirs = them->body->GetFixtureList(); theirs != nullptr; theirs = theirs->GetNext()) {
                if (b2TestOverlap(mine->GetShape(), 0, theirs->GetShape(), 0, place, them->body->GetTransform())) {
                    RValue_InitReal(&result, 1);
                    return false;
                }
            }
        }
        return true;
    });
}

PHYSICS_BUILTIN(F_PhysicsRemoveFixture) {
    // Stays -1 when no target has a body, which sets that case apart from the 0 of a body whose
    // RemoveFixture call failed.
    RValue_InitReal(&result, -1);
    if (Physics_CurrentWorld() == nullptr) {
        RuntimeError_Report("Cannot bind a fixture if no physics world exists for the current room");
        return;
    }
    const int32_t id = Arg_GetInt32(args, 1);
    ForEachTarget(Arg_GetInt32(args, 0), self, other, [&](CInstance* instance) {
        auto* object = static_cast<CPhysicsObject*>(instance->PhysicsObject());
        if (object == nullptr || object->body == nullptr) return true;
        // Overwritten for each body, so the answer is that of the last one visited, while the
        // removal is tried on all of them.
        RValue_InitReal(&result, object->RemoveFixture(id) ? 1 : 0);
        return true;
    });
}

template <float (CPhysicsObject::*Get)(int32_t) const>
PHYSICS_BUILTIN(F_PhysicsGetMaterial) {
    // Stands when the caller has no body; otherwise the getter's value for the fixture id in
    // argument 0 replaces it.
    RValue_InitReal(&result, -1);
    if (CPhysicsObject* body = Body(self)) RValue_InitReal(&result, (body->*Get)(Arg_GetInt32(args, 0)));
}

template <void (CPhysicsObject::*Set)(int32_t, float), bool kNotNegative>
PHYSICS_BUILTIN(F_PhysicsSetMaterial) {
    RValue_InitReal(&result, 0);
    CPhysicsObject* body = Body(self);
    if (body == nullptr) return;
    float value = Arg_GetFloat(args, 1);
    // The table sets kNotNegative for friction only: -0.2 becomes 0 there, while density and
    // restitution are passed on as given.
    if (kNotNegative && value < 0) value = 0;
    (body->*Set)(Arg_GetInt32(args, 0), value);
}

// Builds one hit struct and appends it to the result. The hit point is worked out from the
// script's own coordinates, so it is in room units and needs no division by the scale: from x1 =
// 100 to x2 = 300, a fraction of 0.25 gives 150.
void AppendHit(RValue& result, double x1, double y1, double x2, double y2, const b2Vec2& normal, float fraction,
               int32_t instanceId) {
    RValue hit;
    Struct_NewPlain(&hit);
    // The array below may have to be allocated while only this local refers to the struct, so it
    // is rooted first.
    GCTempRoot root(hit.obj);
    hit.obj->AddReal("normalX", normal.x);
    hit.obj->AddReal("normalY", normal.y);
    hit.obj->AddReal("hitpointX", x1 + (x2 - x1) * fraction);
    hit.obj->AddReal("hitpointY", y1 + (y2 - y1) * fraction);
    hit.obj->AddReal("fraction", fraction);
    hit.obj->AddReal("instance", instanceId);
    // The array is made at the first hit, so a cast that hits nothing leaves the result without
    // one.
    if (!RValue_IsArray(&result)) RValue_NewArray(&result);
    // Writing at the current length adds a slot at the end.
    Array_WriteSlot(&result, &hit, nullptr, result.arr->Length());
    RValue_Free(&hit);
}

PHYSICS_BUILTIN(F_PhysicsRaycast) {
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (world == nullptr) {
        RuntimeError_Report("physics_raycast() The current room does not have a physics world representation");
        return;
    }
    // The table asks for five arguments, the two optional ones come after them, and argc tells
    // which were given.
    if (argc < 5) {
        RuntimeError_Report("physics_raycast() :: must have at least 5 parameters");
        return;
    }
    const double x1 = Arg_GetReal(args, 0), y1 = Arg_GetReal(args, 1);
    const double x2 = Arg_GetReal(args, 2), y2 = Arg_GetReal(args, 3);
    // The length is tested before args[5] is touched. An undefined argument counts as left out, so
    // a script can skip this one and still give the maximum fraction.
    const bool all = argc >= 6 && !RValue_IsUndefined(&args[5]) && Arg_GetBool(args, 5);
    // The limit is a share of the line from start to end; the default of 1 allows its full length.
    const float maxFraction = argc >= 7 && !RValue_IsUndefined(&args[6]) ? static_cast<float>(Arg_GetReal(args, 6)) : 1.0f;
    // Only the cast itself uses scaled floats. The unscaled doubles are kept for the hit points.
    const b2Vec2 from(static_cast<float>(x1 * world->scale), static_cast<float>(y1 * world->scale));
    const b2Vec2 to(static_cast<float>(x2 * world->scale), static_cast<float>(y2 * world->scale));
    // A single target and an array of targets both end up in this list, so the loop below handles
    // one form only.
    std::vector<int32_t> targets;
    if (RValue_IsArray(&args[4])) {
        RValueArray* list = args[4].arr;
        for (int32_t i = 0; list != nullptr && i < list->Length(); ++i) {
            RValue* item = list->ElementAt(i);
            targets.push_back(Arg_GetInt32(item, 0));
        }
        // An empty array means nothing to test and leaves the result untouched.
        if (targets.empty()) return;
    } else {
        targets.push_back(Arg_GetInt32(args, 4));
    }
    bool found = false;
    float bestFraction = 0;
    b2Vec2 bestNormal(0, 0);
    int32_t bestId = 0;
    // Targets are walked one by one without removing duplicates: an instance matched by two of
    // them is cast against twice and, when all hits are wanted, appears twice.
    for (int32_t target : targets) {
        CInstanceIterator it;
        it.Init(target, self, other, false);
        for (ZZObjectBase* current = it.Current(); current != nullptr; it.Next(), current = it.Current()) {
            if (!IsInstanceObject(current)) break;
            CInstance* instance = AsCInstance(current);
            if ((instance->m_Instflags & INSTFLAG_MARKED) != 0 && (instance->m_Instflags & INSTFLAG_DESTROY_PENDING) != 0)
                break;
            auto* object = static_cast<CPhysicsObject*>(instance->PhysicsObject());
            // Instances without a body have nothing to hit and are passed over.
            if (object == nullptr || object->body == nullptr) continue;
            float fraction = 0;
            b2Vec2 normal(0, 0);
            // Gives at most one hit per instance, with the fraction and normal filled in.
            if (!object->RayCast(from, to, maxFraction, &fraction, &normal)) continue;
            // Hits are added in the order of the walk and not sorted by distance; a script that
            // needs them sorted can use "fraction".
            if (all) {
                AppendHit(result, x1, y1, x2, y2, normal, fraction, instance->i_id);
            } else if (!found || fraction < bestFraction) {
                found = true;
                // Replaced only by a strictly smaller fraction, so of two equally near hits the
                // first one found stays. Fractions 0.6, 0.3 and 0.3 give the second.
                bestFraction = fraction;
                bestNormal = normal;
                bestId = instance->i_id;
            }
        }
    }
    // found is set only when a single hit is wanted, so the nearest one is not added a second time
    // when all were asked for.
    if (found) AppendHit(result, x1, y1, x2, y2, bestNormal, bestFraction, bestId);
}

// Registered in this order, which fixes the ids: world, fixture definitions,
// binding, bodies, queries, materials, joints, particles, and the ray cast.
constexpr BuiltinTableEntry PHYSICS_BUILTINS[] = {
    {"physics_world_create", F_PhysicsWorldCreate, 1},
    {"physics_world_gravity", F_PhysicsWorldGravity, 2},
    {"physics_world_update_speed", F_PhysicsWorldUpdateSpeed, 1},
    {"physics_world_update_iterations", F_PhysicsWorldUpdateIterations, 1},
    {"physics_world_draw_debug", F_PhysicsWorldDrawDebug, 1},
    {"physics_pause_enable", F_PhysicsPauseEnable, 1},
    {"physics_fixture_create", F_PhysicsFixtureCreate, 0},
    {"physics_fixture_set_kinematic", F_PhysicsFixtureSetKinematic, 1},
    {"physics_fixture_set_awake", F_PhysicsFixtureSetAwake, 2},
    {"physics_fixture_set_density", F_PhysicsFixtureSetDensity, 2},
    {"physics_fixture_set_restitution", F_PhysicsFixtureSetRestitution, 2},
    {"physics_fixture_set_friction", F_PhysicsFixtureSetFriction, 2},
    {"physics_fixture_set_collision_group", F_PhysicsFixtureSetCollisionGroup, 2},
    {"physics_fixture_set_sensor", F_PhysicsFixtureSetSensor, 2},
    {"physics_fixture_set_linear_damping", F_PhysicsFixtureSetLinearDamping, 2},
    {"physics_fixture_set_angular_damping", F_PhysicsFixtureSetAngularDamping, 2},
    {"physics_fixture_set_circle_shape", F_PhysicsFixtureSetCircleShape, 2},
    {"physics_fixture_set_box_shape", F_PhysicsFixtureSetBoxShape, 3},
    {"physics_fixture_set_edge_shape", F_PhysicsFixtureSetEdgeShape, 5},
    {"physics_fixture_set_polygon_shape", F_PhysicsFixtureSetPolygonShape, 1},
    {"physics_fixture_set_chain_shape", F_PhysicsFixtureSetChainShape, 2},
    {"physics_fixture_add_point", F_PhysicsFixtureAddPoint, 3},
    {"physics_fixture_bind", F_PhysicsFixtureBind, 2},
    {"physics_fixture_bind_ext", F_PhysicsFixtureBindExt, 4},
    {"physics_fixture_delete", F_PhysicsFixtureDelete, 1},
    {"physics_apply_force", F_PhysicsApplyAt<&CPhysicsObject::ApplyForce>, 4},
    {"physics_apply_impulse", F_PhysicsApplyAt<&CPhysicsObject::ApplyImpulse>, 4},
    {"physics_apply_local_force", F_PhysicsApplyAt<&CPhysicsObject::ApplyLocalForce>, 4},
    {"physics_apply_local_impulse", F_PhysicsApplyAt<&CPhysicsObject::ApplyLocalImpulse>, 4},
    {"physics_apply_torque", F_PhysicsApplyTorque, 1},
    {"physics_apply_angular_impulse", F_PhysicsApplyAngularImpulse, 1},
    {"physics_mass_properties", F_PhysicsMassProperties, 4},
    {"physics_draw_debug", F_PhysicsDrawDebug, 0},
    {"physics_test_overlap", F_PhysicsTestOverlap, 4},
    {"physics_remove_fixture", F_PhysicsRemoveFixture, 2},
    {"physics_get_friction", F_PhysicsGetMaterial<&CPhysicsObject::GetFriction>, 1},
    {"physics_get_density", F_PhysicsGetMaterial<&CPhysicsObject::GetDensity>, 1},
    {"physics_get_restitution", F_PhysicsGetMaterial<&CPhysicsObject::GetRestitution>, 1},
    {"physics_set_friction", F_PhysicsSetMaterial<&CPhysicsObject::SetFriction, true>, 2},
    {"physics_set_density", F_PhysicsSetMaterial<&CPhysicsObject::SetDensity, false>, 2},
    {"physics_set_restitution", F_PhysicsSetMaterial<&CPhysicsObject::SetRestitution, false>, 2},
    {"physics_joint_distance_create", physics_builtins::F_JointDistanceCreate, 7},
    {"physics_joint_rope_create", physics_builtins::F_JointRopeCreate, 8},
    {"physics_joint_revolute_create", physics_builtins::F_JointRevoluteCreate, 11},
    {"physics_joint_prismatic_create", physics_builtins::F_JointPrismaticCreate, 13},
    {"physics_joint_pulley_create", physics_builtins::F_JointPulleyCreate, 12},
    {"physics_joint_wheel_create", physics_builtins::F_JointWheelCreate, 12},
    {"physics_joint_gear_create", physics_builtins::F_JointGearCreate, 5},
    {"physics_joint_weld_create", physics_builtins::F_JointWeldCreate, 8},
    {"physics_joint_friction_create", physics_builtins::F_JointFrictionCreate, 7},
    {"physics_joint_enable_motor", physics_builtins::F_JointEnableMotor, 2},
    {"physics_joint_get_value", physics_builtins::F_JointGetValue, 2},
    {"physics_joint_set_value", physics_builtins::F_JointSetValue, 3},
    {"physics_joint_delete", physics_builtins::F_JointDelete, 1},
    {"physics_particle_create", physics_builtins::F_ParticleCreate, 8},
    {"physics_particle_delete", physics_builtins::F_ParticleDelete, 1},
    {"physics_particle_delete_region_circle", physics_builtins::F_ParticleDeleteRegionCircle, 3},
    {"physics_particle_delete_region_box", physics_builtins::F_ParticleDeleteRegionBox, 4},
    {"physics_particle_delete_region_poly", physics_builtins::F_ParticleDeleteRegionPoly, 1},
    {"physics_particle_set_flags", physics_builtins::F_ParticleSetFlags, 2},
    {"physics_particle_set_category_flags", physics_builtins::F_ParticleSetCategoryFlags, 2},
    {"physics_particle_draw", physics_builtins::F_ParticleDraw, 4},
    {"physics_particle_draw_ext", physics_builtins::F_ParticleDrawExt, 9},
    {"physics_particle_count", physics_builtins::F_ParticleCount, 0},
    {"physics_particle_get_data", physics_builtins::F_ParticleGetData, 2},
    {"physics_particle_get_data_particle", physics_builtins::F_ParticleGetDataParticle, 2},
    {"physics_particle_group_begin", physics_builtins::F_ParticleGroupBegin, 12},
    {"physics_particle_group_circle", physics_builtins::F_ParticleGroupCircle, 2},
    {"physics_particle_group_box", physics_builtins::F_ParticleGroupBox, 3},
    {"physics_particle_group_polygon", physics_builtins::F_ParticleGroupPolygon, 1},
    {"physics_particle_group_add_point", physics_builtins::F_ParticleGroupAddPoint, 3},
    {"physics_particle_group_end", physics_builtins::F_ParticleGroupEnd, 0},
    {"physics_particle_group_join", physics_builtins::F_ParticleGroupJoin, 2},
    {"physics_particle_group_delete", physics_builtins::F_ParticleGroupDelete, 1},
    {"physics_particle_group_count", physics_builtins::F_ParticleGroupCount, 1},
    {"physics_particle_group_get_data", physics_builtins::F_ParticleGroupGetData, 3},
    {"physics_particle_group_get_mass", physics_builtins::F_ParticleGroupGetMass, 1},
    {"physics_particle_group_get_inertia", physics_builtins::F_ParticleGroupGetInertia, 1},
    {"physics_particle_group_get_centre_x", physics_builtins::F_ParticleGroupGetCentreX, 1},
    {"physics_particle_group_get_centre_y", physics_builtins::F_ParticleGroupGetCentreY, 1},
    {"physics_particle_group_get_vel_x", physics_builtins::F_ParticleGroupGetVelX, 1},
    {"physics_particle_group_get_vel_y", physics_builtins::F_ParticleGroupGetVelY, 1},
    {"physics_particle_group_get_ang_vel", physics_builtins::F_ParticleGroupGetAngVel, 1},
    {"physics_particle_group_get_x", physics_builtins::F_ParticleGroupGetX, 1},
    {"physics_particle_group_get_y", physics_builtins::F_ParticleGroupGetY, 1},
    {"physics_particle_group_get_angle", physics_builtins::F_ParticleGroupGetAngle, 1},
    {"physics_particle_set_group_flags", physics_builtins::F_ParticleSetGroupFlags, 2},
    {"physics_particle_get_group_flags", physics_builtins::F_ParticleGetGroupFlags, 1},
    {"physics_particle_get_max_count", physics_builtins::F_ParticleGetMaxCount, 0},
    {"physics_particle_get_radius", physics_builtins::F_ParticleGetRadius, 0},
    {"physics_particle_get_density", physics_builtins::F_ParticleGetDensity, 0},
    {"physics_particle_get_damping", physics_builtins::F_ParticleGetDamping, 0},
    {"physics_particle_get_gravity_scale", physics_builtins::F_ParticleGetGravityScale, 0},
    {"physics_particle_set_max_count", physics_builtins::F_ParticleSetMaxCount, 1},
    {"physics_particle_set_radius", physics_builtins::F_ParticleSetRadius, 1},
    {"physics_particle_set_density", physics_builtins::F_ParticleSetDensity, 1},
    {"physics_particle_set_damping", physics_builtins::F_ParticleSetDamping, 1},
    {"physics_particle_set_gravity_scale", physics_builtins::F_ParticleSetGravityScale, 1},
    {"physics_raycast", F_PhysicsRaycast, 5},
};
}  // namespace

// As the ids follow the table's order, an entry put in the middle would shift the ids of those
// after it, while one added at the end leaves them alone.
void Physics_RegisterBuiltins() { Builtin_RegisterTable(PHYSICS_BUILTINS); }
