#pragma once
// Joints by id: ids come from one process-wide counter from 1 and are never
// reused. The kind is the script's code (1 revolute, 2 prismatic, 3 distance,
// 4 pulley, 6 gear, 7 wheel, 8 weld, 9 friction, 10 rope): the library has no
// rope joint any more, so a rope is a distance joint from 0 to its length
// that keeps kind 10.
#include <box2d/box2d.h>

#include <cstdint>

class CPhysicsWorld;

enum PhysicsJointKind : int32_t {
    kJointRevolute = 1,
    kJointPrismatic = 2,
    kJointDistance = 3,
    kJointPulley = 4,
    kJointGear = 6,
    kJointWheel = 7,
    kJointWeld = 8,
    kJointFriction = 9,
    kJointRope = 10,
};

struct CPhysicsJoint {
    CPhysicsWorld* world;
    b2Joint* joint;
    int32_t id;
    int32_t kind;
    // What a script wrote and reads back as written: the spring of a
    // distance, wheel or weld joint as frequency (Hz) and damping ratio,
    // which the library takes as stiffness and damping.
    float frequency = 0;
    float dampingRatio = 0;
};

CPhysicsJoint* PhysicsJoint_Find(int32_t id);
CPhysicsJoint* PhysicsJoint_FindByB2Joint(const b2Joint* joint);
// Forgets every joint of a world being deleted (the library frees them).
void PhysicsJoint_ForgetWorld(const CPhysicsWorld* world);
void PhysicsJoint_FreeTable();
void PhysicsJoint_EnableMotor(CPhysicsJoint* joint, bool enable);
// The value codes 0 to 24 of physics_joint_get_value / _set_value; other
// codes and kinds without the value read 0 and write nothing.
float PhysicsJoint_GetValue(CPhysicsJoint* joint, int32_t code);
void PhysicsJoint_SetValue(CPhysicsJoint* joint, int32_t code, float value);
// Stiffness and damping of a spring of `frequency` Hz and `ratio` between
// the two bodies (the library's b2LinearStiffness / b2AngularStiffness).
void PhysicsJoint_ApplySpring(CPhysicsJoint* joint);
