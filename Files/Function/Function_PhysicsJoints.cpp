// The joint built-ins: nine kinds of joint between two instances' bodies,
// their values by code, motors and deletion.
#include <cmath>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_Physics.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Object/Object_Class.h"
#include "Files/Physics/PhysicsGuards.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Variable/Variable_BuiltInSupport.h"

namespace {
using physics_builtins::kNoWorld;

// Degrees to radians: 90 degrees times this gives about 1.5708. It serves the revolute limits and
// the weld's reference angle.
constexpr float kRadians = 3.1415927f / 180.0f;

// Turns a script's target value into one instance, or null. The self and other markers are tested
// first, then instance ids from TARGET_FIRST_ID up, and whatever is left is looked up as an object
// index.
CInstance* ResolveInstance(int32_t value, CInstance* self, CInstance* other) {
    if (value == TARGET_SELF) return builtin_var::InstanceOf(self);
    if (value == TARGET_OTHER) return builtin_var::InstanceOf(other);
    if (value >= TARGET_FIRST_ID) return InstanceIdMap_Find(value);
    // An object index stands for the first instance in that object's list only, so an object with
    // five instances still joins just one. An unknown object or an empty list gives null.
    const CObject* object = ObjectMap_Find(value);
    if (object == nullptr || object->m_Instances.first == nullptr) return nullptr;
    return object->m_Instances.first->instance;
}

// The two bodies of a creation built-in, with its reports; false to stop.
bool Bodies(RValue* args, CInstance* self, CInstance* other, const char* noBody, CPhysicsObject** a,
            CPhysicsObject** b) {
    // Arguments 0 and 1 name the two instances in every creation built-in; the arguments from 2 on
    // differ by kind.
    const int32_t first = Arg_GetInt32(args, 0), second = Arg_GetInt32(args, 1);
    // The first instance is settled before the second is looked up, so when both are wrong only
    // the first is reported.
    CInstance* one = ResolveInstance(first, self, other);
    if (one == nullptr) {
        RuntimeError_Report("Unable to find instance: %d", first);
        return false;
    }
    CInstance* two = ResolveInstance(second, self, other);
    if (two == nullptr) {
        RuntimeError_Report("Unable to find instance: %d", second);
        return false;
    }
    *a = static_cast<CPhysicsObject*>(one->PhysicsObject());
    *b = static_cast<CPhysicsObject*>(two->PhysicsObject());
    // An instance may have no physics object, or one whose body is null, and both stop here. With
    // no current world that is the reason given; otherwise the caller's own message is used.
    if (*a == nullptr || *b == nullptr || (*a)->body == nullptr || (*b)->body == nullptr) {
        RuntimeError_Report("%s", Physics_CurrentWorld() == nullptr ? kNoWorld : noBody);
        return false;
    }
    // Bodies can be present while no world is current. The creation routines use
    // Physics_CurrentWorld() without a check of their own, so this test has to stay ahead of the
    // success return.
    if (Physics_CurrentWorld() == nullptr) {
        RuntimeError_Report("%s", kNoWorld);
        return false;
    }
    // The library aborts on a joint of a body with itself.
    if ((*a)->body == (*b)->body) {
        // Reached when both arguments resolve to the same instance, such as self twice, or self
        // and an object whose first instance is self.
        PhysicsGuard_Refuse("A joint needs two different bodies");
        return false;
    }
    (*a)->body->SetAwake(true);
    (*b)->body->SetAwake(true);
    // On true, both out pointers and their bodies are non-null and different, both bodies are
    // awake, and a world is current.
    return true;
}

// Reads a position from arguments index and index + 1 and converts room units to world units: with
// a scale of 0.1, (320, 200) becomes (32, 20).
b2Vec2 Point(RValue* args, int index, float scale) {
    return b2Vec2(Arg_GetFloat(args, index) * scale, Arg_GetFloat(args, index + 1) * scale);
}

// Stops at the first point with a NaN or infinite coordinate and hands back the refusal's own
// return value, which must be false for the callers to give up.
bool FinitePoints(std::initializer_list<b2Vec2> points) {
    for (const b2Vec2& p : points)
        if (!Physics_Finite(p)) return PhysicsGuard_Refuse("A joint's anchors and axes must be finite");
    return true;
}

// A unit axis; the library normalises it and aborts on a zero one.
bool Axis(RValue* args, int index, b2Vec2* axis) {
    *axis = b2Vec2(Arg_GetFloat(args, index), Arg_GetFloat(args, index + 1));
    // The finite test is needed beside the length test: every comparison with NaN is false, so a
    // NaN axis would pass the length check alone. No world scale is applied, because only the
    // direction counts.
    if (!Physics_Finite(*axis) || axis->LengthSquared() <= b2_epsilon * b2_epsilon)
        return PhysicsGuard_Refuse("A joint's axis must be a finite vector of some length");
    return true;
}

// Replaces the -1 that each creation routine writes at its start with the new joint's id.
void Result(RValue& result, int32_t id) { RValue_InitReal(&result, id); }
}  // namespace

namespace physics_builtins {

PHYSICS_BUILTIN(F_JointDistanceCreate) {
    // Written before any check, so every early return below leaves the script with -1 instead of a
    // joint id.
    RValue_InitReal(&result, -1);
    CPhysicsObject *a, *b;
    if (!Bodies(args, self, other, "physics_joint_distance_create: An instance does not have an associated physics representation", &a, &b))
        return;
    CPhysicsWorld* world = Physics_CurrentWorld();
    const b2Vec2 p1 = Point(args, 2, world->scale), p2 = Point(args, 4, world->scale);
    if (!FinitePoints({p1, p2})) return;
    b2DistanceJointDef def;
    // Initialize takes world positions and uses their present distance as the joint's length. With
    // a scale of 0.1, anchors at (0, 0) and (30, 40) in the room give a length of 5.
    def.Initialize(a->body, b->body, p1, p2);
    def.collideConnected = Arg_GetBool(args, 6);
    Result(result, world->CreateJoint(def, kJointDistance));
}

PHYSICS_BUILTIN(F_JointRopeCreate) {
    RValue_InitReal(&result, -1);
    CPhysicsObject *a, *b;
    if (!Bodies(args, self, other, "physics_rope_distance_create: An instance does not have an associated physics representation", &a, &b))
        return;
    CPhysicsWorld* world = Physics_CurrentWorld();
    const b2Vec2 p1 = Point(args, 2, world->scale), p2 = Point(args, 4, world->scale);
    const float length = Arg_GetFloat(args, 6) * world->scale;
    // The length travels as the x of a made-up vector so that the same finite check covers it.
    if (!FinitePoints({p1, p2, b2Vec2(length, 0)})) return;
    // A rope: a distance joint that may slacken to nothing and stretch to its length.
    b2DistanceJointDef def;
    // The fields are filled by hand because Initialize would take the length from the anchors'
    // distance, while a rope's length comes from argument 6. The local anchors therefore have to
    // be worked out here too.
    def.bodyA = a->body;
    def.bodyB = b->body;
    def.localAnchorA = a->body->GetLocalPoint(p1);
    def.localAnchorB = b->body->GetLocalPoint(p2);
    // A zero or negative length is raised to the library's small slop distance, so the maximum
    // stays above the minimum of 0. A length of 200 at a scale of 0.1 gives a maximum of 20.
    def.maxLength = std::fmax(length, b2_linearSlop);
    def.minLength = 0;
    def.length = def.maxLength;
    def.collideConnected = Arg_GetBool(args, 7);
    Result(result, world->CreateJoint(def, kJointRope));
}

PHYSICS_BUILTIN(F_JointRevoluteCreate) {
    RValue_InitReal(&result, -1);
    CPhysicsObject *a, *b;
    if (!Bodies(args, self, other, "physics_joint_revolute_create: An instance does not have an associated physics representation", &a, &b))
        return;
    CPhysicsWorld* world = Physics_CurrentWorld();
    const b2Vec2 anchor = Point(args, 2, world->scale);
    if (!FinitePoints({anchor})) return;
    b2RevoluteJointDef def;
    // Initialize also records the bodies' present relative angle as the reference, so the limits
    // below are measured from the pose at creation.
    def.Initialize(a->body, b->body, anchor);
    def.lowerAngle = Arg_GetFloat(args, 4) * kRadians;
    def.upperAngle = Arg_GetFloat(args, 5) * kRadians;
    def.enableLimit = Arg_GetBool(args, 6);
    // Written as a negated comparison so that a NaN in either limit is caught as well as a
    // reversed pair.
    if (!(def.lowerAngle <= def.upperAngle)) {
        // This refusal does not stop the creation. Both limits collapse onto the lower one, so 90
        // and 45 both become 90 degrees; a lower limit that is not finite becomes 0.
        PhysicsGuard_Refuse("physics_joint_revolute_create: the lower angle is above the upper one");
        def.upperAngle = def.lowerAngle = Physics_Finite(def.lowerAngle) ? def.lowerAngle : 0;
    }
    def.maxMotorTorque = Arg_GetFloat(args, 7);
    def.motorSpeed = Arg_GetFloat(args, 8);
    def.enableMotor = Arg_GetBool(args, 9);
    def.collideConnected = Arg_GetBool(args, 10);
    Result(result, world->CreateJoint(def, kJointRevolute));
}

PHYSICS_BUILTIN(F_JointPrismaticCreate) {
    RValue_InitReal(&result, -1);
    CPhysicsObject *a, *b;
    if (!Bodies(args, self, other, "physics_joint_prismatic_create: An instance does not have an associated physics representation", &a, &b))
        return;
    CPhysicsWorld* world = Physics_CurrentWorld();
    const b2Vec2 anchor = Point(args, 2, world->scale);
    b2Vec2 axis;
    // The anchor is tested first, and a bad one skips the axis check, so a single call gives one
    // refusal at most here.
    if (!FinitePoints({anchor}) || !Axis(args, 4, &axis)) return;
    b2PrismaticJointDef def;
    def.Initialize(a->body, b->body, anchor, axis);
    // Translations are distances and need the world scale, unlike the revolute's angles: -50 and
    // 100 at a scale of 0.1 become -5 and 10.
    def.lowerTranslation = Arg_GetFloat(args, 6) * world->scale;
    def.upperTranslation = Arg_GetFloat(args, 7) * world->scale;
    // Handled as the revolute limits are: a reversed or NaN pair is reported, both ends take the
    // lower value or 0, and the joint is still made.
    if (!(def.lowerTranslation <= def.upperTranslation)) {
        PhysicsGuard_Refuse("physics_joint_prismatic_create: the lower translation is above the upper one");
        def.upperTranslation = def.lowerTranslation = Physics_Finite(def.lowerTranslation) ? def.lowerTranslation : 0;
    }
    def.enableLimit = Arg_GetBool(args, 8);
    def.maxMotorForce = Arg_GetFloat(args, 9);
    def.motorSpeed = Arg_GetFloat(args, 10);
    def.enableMotor = Arg_GetBool(args, 11);
    def.collideConnected = Arg_GetBool(args, 12);
    Result(result, world->CreateJoint(def, kJointPrismatic));
}

PHYSICS_BUILTIN(F_JointPulleyCreate) {
    RValue_InitReal(&result, -1);
    CPhysicsObject *a, *b;
    if (!Bodies(args, self, other, "physics_joint_pulley_create: An instance does not have an associated physics representation", &a, &b))
        return;
    CPhysicsWorld* world = Physics_CurrentWorld();
    // The ground anchors are fixed points in the room, while the two body anchors that follow are
    // offsets in each body's own frame.
    const b2Vec2 groundA = Point(args, 2, world->scale), groundB = Point(args, 4, world->scale);
    // The local anchors are in room units like every other position.
    const b2Vec2 anchorA = a->body->GetWorldPoint(Point(args, 6, world->scale));
    // Initialize expects world positions, so the offset is turned and moved with the body first.
    // The finite check comes after this and so covers the transformed points.
    const b2Vec2 anchorB = b->body->GetWorldPoint(Point(args, 8, world->scale));
    const float ratio = Arg_GetFloat(args, 10);
    if (!FinitePoints({groundA, groundB, anchorA, anchorB})) return;
    // The negated comparison also rejects NaN, and the second test rejects infinity. The library
    // requires a ratio above its epsilon.
    if (!(ratio > b2_epsilon) || !Physics_Finite(ratio)) {
        PhysicsGuard_Refuse("physics_joint_pulley_create: the ratio must be above 0");
        return;
    }
    // The library needs both ropes of some length.
    if (b2DistanceSquared(groundA, anchorA) <= b2_epsilon || b2DistanceSquared(groundB, anchorB) <= b2_epsilon) {
        PhysicsGuard_Refuse("physics_joint_pulley_create: an anchor lies on its ground anchor");
        return;
    }
    b2PulleyJointDef def;
    // The present rope lengths fix the total, length A plus ratio times length B. With lengths 4
    // and 3 and a ratio of 2 the total is 10, so shortening B by 1 lets A grow by 2.
    def.Initialize(a->body, b->body, groundA, groundB, anchorA, anchorB, ratio);
    def.collideConnected = Arg_GetBool(args, 11);
    Result(result, world->CreateJoint(def, kJointPulley));
}

PHYSICS_BUILTIN(F_JointWheelCreate) {
    RValue_InitReal(&result, -1);
    CPhysicsObject *a, *b;
    if (!Bodies(args, self, other, "physics_joint_wheel_create: An instance does not have an associated physics representation", &a, &b))
        return;
    CPhysicsWorld* world = Physics_CurrentWorld();
    const b2Vec2 anchor = Point(args, 2, world->scale);
    b2Vec2 axis;
    if (!FinitePoints({anchor}) || !Axis(args, 4, &axis)) return;
    b2WheelJointDef def;
    def.Initialize(a->body, b->body, anchor, axis);
    // The motor switch comes before the torque and speed here, whereas the revolute and prismatic
    // built-ins read it after them.
    def.enableMotor = Arg_GetBool(args, 6);
    def.maxMotorTorque = Arg_GetFloat(args, 7);
    def.motorSpeed = Arg_GetFloat(args, 8);
    def.collideConnected = Arg_GetBool(args, 11);
    const int32_t id = world->CreateJoint(def, kJointWheel);
    // The frequency and damping ratio are kept on the joint's record, not in def, so they can only
    // be set once CreateJoint has registered the id.
    CPhysicsJoint* joint = PhysicsJoint_Find(id);
    joint->frequency = Arg_GetFloat(args, 9);
    joint->dampingRatio = Arg_GetFloat(args, 10);
    // Must follow both assignments, since it receives nothing but the record to work from.
    PhysicsJoint_ApplySpring(joint);
    Result(result, id);
}

PHYSICS_BUILTIN(F_JointGearCreate) {
    RValue_InitReal(&result, -1);
    CPhysicsObject *a, *b;
    if (!Bodies(args, self, other, "physics_joint_gear_create: An instance does not have an associated physics representation", &a, &b))
        return;
    // Arguments 2 and 3 are ids of existing joints, so those must be created before the gear.
    CPhysicsJoint* one = PhysicsJoint_Find(Arg_GetInt32(args, 2));
    CPhysicsJoint* two = PhysicsJoint_Find(Arg_GetInt32(args, 3));
    if (one == nullptr || two == nullptr) {
        RuntimeError_Report("A joint does not exist");
        return;
    }
    // The library's gear accepts only revolute and prismatic joints and asserts on other kinds.
    auto qualifies = [](const CPhysicsJoint* j) { return j->kind == kJointRevolute || j->kind == kJointPrismatic; };
    // A joint of another kind ends the call without a report; the script sees only the -1.
    if (!qualifies(one) || !qualifies(two)) return;
    const float ratio = Arg_GetFloat(args, 4);
    // The gear moves the second body of each joint: they must be able to move.
    if (one->joint->GetBodyB()->GetType() != b2_dynamicBody || two->joint->GetBodyB()->GetType() != b2_dynamicBody ||
        !Physics_Finite(ratio)) {
        PhysicsGuard_Refuse("physics_joint_gear_create: the geared bodies must be dynamic and the ratio finite");
        return;
    }
    b2GearJointDef def;
    def.bodyA = a->body;
    def.bodyB = b->body;
    // The library's gear keeps pointers to both joints, so it has to be destroyed before either of
    // them.
    def.joint1 = one->joint;
    def.joint2 = two->joint;
    def.ratio = ratio;
    Result(result, Physics_CurrentWorld()->CreateJoint(def, kJointGear));
}

PHYSICS_BUILTIN(F_JointWeldCreate) {
    RValue_InitReal(&result, -1);
    CPhysicsObject *a, *b;
    if (!Bodies(args, self, other, "physics_joint_weld_create: An instance does not have an associated physics representation", &a, &b))
        return;
    CPhysicsWorld* world = Physics_CurrentWorld();
    const b2Vec2 anchor = Point(args, 2, world->scale);
    if (!FinitePoints({anchor})) return;
    b2WeldJointDef def;
    // Initialize sets the reference angle from the bodies' present angles, so the script's angle
    // must be assigned after it or it would be overwritten.
    def.Initialize(a->body, b->body, anchor);
    // Degrees, as the revolute limits: the angle scripts pass reads back as
    // radians through value code 8.
    def.referenceAngle = Arg_GetFloat(args, 4) * kRadians;
    def.collideConnected = Arg_GetBool(args, 7);
    const int32_t id = world->CreateJoint(def, kJointWeld);
    CPhysicsJoint* joint = PhysicsJoint_Find(id);
    // As for the wheel, the spring settings go on the record after creation and are then applied
    // together.
    joint->frequency = Arg_GetFloat(args, 5);
    joint->dampingRatio = Arg_GetFloat(args, 6);
    PhysicsJoint_ApplySpring(joint);
    Result(result, id);
}

PHYSICS_BUILTIN(F_JointFrictionCreate) {
    RValue_InitReal(&result, -1);
    CPhysicsObject *a, *b;
    if (!Bodies(args, self, other, "physics_joint_friction_create: An instance does not have an associated physics representation", &a, &b))
        return;
    CPhysicsWorld* world = Physics_CurrentWorld();
    const b2Vec2 anchor = Point(args, 2, world->scale);
    if (!FinitePoints({anchor})) return;
    b2FrictionJointDef def;
    def.Initialize(a->body, b->body, anchor);
    def.maxForce = Arg_GetFloat(args, 4);
    def.maxTorque = Arg_GetFloat(args, 5);
    // The negated tests catch NaN along with negative values; infinity needs the separate finite
    // checks.
    if (!(def.maxForce >= 0) || !(def.maxTorque >= 0) || !Physics_Finite(def.maxForce) || !Physics_Finite(def.maxTorque)) {
        PhysicsGuard_Refuse("physics_joint_friction_create: the maximum force and torque must be 0 or more");
        // Each limit is repaired on its own and the joint is still made: a force of -5 with a
        // torque of 3 becomes 0 and 3.
        def.maxForce = def.maxForce >= 0 && Physics_Finite(def.maxForce) ? def.maxForce : 0;
        def.maxTorque = def.maxTorque >= 0 && Physics_Finite(def.maxTorque) ? def.maxTorque : 0;
    }
    def.collideConnected = Arg_GetBool(args, 6);
    Result(result, world->CreateJoint(def, kJointFriction));
}

PHYSICS_BUILTIN(F_JointEnableMotor) {
    CPhysicsJoint* joint = PhysicsJoint_Find(Arg_GetInt32(args, 0));
    if (joint == nullptr) {
        RuntimeError_Report("A joint does not exist");
        return;
    }
    PhysicsJoint_EnableMotor(joint, Arg_GetBool(args, 1));
}

// With an unknown id the error is reported and result is not written here.
PHYSICS_BUILTIN(F_JointGetValue) {
    CPhysicsJoint* joint = PhysicsJoint_Find(Arg_GetInt32(args, 0));
    if (joint == nullptr) {
        RuntimeError_Report("A joint does not exist");
        return;
    }
    RValue_InitReal(&result, PhysicsJoint_GetValue(joint, Arg_GetInt32(args, 1)));
}

// The value is handed on as the script gave it; no scale or degree conversion happens at this
// level.
PHYSICS_BUILTIN(F_JointSetValue) {
    CPhysicsJoint* joint = PhysicsJoint_Find(Arg_GetInt32(args, 0));
    if (joint == nullptr) {
        RuntimeError_Report("A joint does not exist");
        return;
    }
    PhysicsJoint_SetValue(joint, Arg_GetInt32(args, 1), Arg_GetFloat(args, 2));
}

PHYSICS_BUILTIN(F_JointDelete) {
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (world == nullptr) {
        RuntimeError_Report("%s", kNoWorld);
        return;
    }
    // The id goes on without a lookup here, unlike in the motor and value routines, so an unknown
    // id is left to DestroyJoint.
    world->DestroyJoint(Arg_GetInt32(args, 0));
}

}  // namespace physics_builtins
