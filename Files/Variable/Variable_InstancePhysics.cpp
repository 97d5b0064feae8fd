// Built-in instance variables of the instance's physics body.
#include "Files/Code/RuntimeError.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_BuiltInSupport.h"
#include "Files/Variable/Variable_InstanceGroups.h"
#include "Files/Physics/Physics.h"
#include "Files/Run/Run.h"

using namespace builtin_var;

namespace {
// Picks out the quantities whose writes also require a current room with a physics world:
// position, linear velocity and speed. The rest, angular velocity and damping among them, need
// only the body. Reads do not ask.
bool NeedsRoom(PhysicsQuantity q) {
    switch (q) {
    case PhysicsQuantity::PositionX:
    case PhysicsQuantity::PositionY:
    case PhysicsQuantity::LinearVelocityX:
    case PhysicsQuantity::LinearVelocityY:
    case PhysicsQuantity::SpeedX:
    case PhysicsQuantity::SpeedY: return true;
    default: return false;
    }
}

bool Get(CInstance* self, RValue* out, PhysicsQuantity q) {
    CInstance* i = InstanceOf(self);
    double value;
    // The order matters: Physics_Read is reached only with a body present, and value is used only
    // after it succeeds. A missing instance, a missing body and a failed read all give undefined
    // without an error, whereas a write without a body reports one.
    if (!i || !i->PhysicsObject() || !Physics_Read(i->PhysicsObject(), q, &value)) return Undefined(out);
    return Real(out, value);
}

// Returns false only after reporting an error. A write that has nothing to act on, because there
// is no instance or no current room, is ignored and returns true.
bool Set(CInstance* self, RValue* value, PhysicsQuantity q) {
    CInstance* i = InstanceOf(self);
    if (!i) return true;
    // The room is checked before the body, so setting phy_position_x on an object without physics
    // in a room without a world reports the room's error. Setting phy_bullet in the same place
    // goes straight to the body's error.
    if (NeedsRoom(q)) {
        CRoom* room = Run_Room;
        if (!room) return true;
        if (!Physics_RoomHasWorld(room)) {
            RuntimeError_Report("Can not set any physics properties as physics has not been in this room.");
            return false;
        }
    }
    // Physics_Write needs a body to work on, so a missing one ends the call here, with the
    // object's name in the message.
    if (!i->PhysicsObject()) {
        RuntimeError_Report("Can not set the physics property for object \"%s\", as physics have not been enabled for this object.",
                            Object_GetDisplayName(i));
        return false;
    }
    // The value is turned into a number only once the checks have passed; a rejected write never
    // converts it.
    Physics_Write(i->PhysicsObject(), q, Number(value));
    return true;
}

// Shared by the four contact getters. The part number selects what is read: 0 and 1 are the
// point's x and y, 2 and 3 the normal's x and y. The name serves only the error message.
bool CollisionPoint(CInstance* self, int32_t index, RValue* out, int32_t part, const char* name) {
    // A negative index is an error in its own right and is tested first, so it is reported even
    // when self is no instance or the room has no physics world.
    if (index < 0) {
        RuntimeError_Report("Invalid index passed to %s %d", name, index);
        return false;
    }
    CInstance* i = InstanceOf(self);
    if (!i || !Physics_RoomHasWorld(Run_Room)) return Undefined(out);
    double value;
    if (Physics_ReadCollisionPoint(i, part, index, &value)) RValue_InitReal(out, value);
    return true;
}

// Ties a variable name to its PhysicsQuantity, so the getter and setter of a pair cannot drift to
// different quantities.
#define PHYSICS_RW(Name, q)                                                                         \
    bool GV_##Name(CInstance* self, int32_t, RValue* out) { return Get(self, out, PhysicsQuantity::q); } \
    bool SV_##Name(CInstance* self, int32_t, RValue* value) { return Set(self, value, PhysicsQuantity::q); }
// Defines no SV_ function, so naming a setter for one of these in the registration would not
// compile.
#define PHYSICS_RO(Name, q) \
    bool GV_##Name(CInstance* self, int32_t, RValue* out) { return Get(self, out, PhysicsQuantity::q); }
// On and off properties such as Bullet, FixedRotation and Active take the same route as the
// measurements: they are read and written as plain numbers.
PHYSICS_RW(PhyRotation, Rotation)
PHYSICS_RW(PhyPositionX, PositionX)
PHYSICS_RW(PhyPositionY, PositionY)
PHYSICS_RW(PhyAngularVelocity, AngularVelocity)
PHYSICS_RW(PhyLinearVelocityX, LinearVelocityX)
PHYSICS_RW(PhyLinearVelocityY, LinearVelocityY)
PHYSICS_RW(PhySpeedX, SpeedX)
PHYSICS_RW(PhySpeedY, SpeedY)
PHYSICS_RW(PhyAngularDamping, AngularDamping)
PHYSICS_RW(PhyLinearDamping, LinearDamping)
PHYSICS_RW(PhyBullet, Bullet)
PHYSICS_RW(PhyFixedRotation, FixedRotation)
PHYSICS_RW(PhyActive, Active)
PHYSICS_RO(PhyMass, Mass)
PHYSICS_RO(PhyInertia, Inertia)
PHYSICS_RO(PhyComX, ComX)
PHYSICS_RO(PhyComY, ComY)
PHYSICS_RO(PhySpeed, Speed)
PHYSICS_RO(PhyDynamic, Dynamic)
PHYSICS_RO(PhyKinematic, Kinematic)
PHYSICS_RO(PhySleeping, Sleeping)
PHYSICS_RO(PhyPositionXprevious, PositionXPrevious)
PHYSICS_RO(PhyPositionYprevious, PositionYPrevious)
PHYSICS_RO(PhyCollisionPoints, CollisionPoints)
#undef PHYSICS_RW
#undef PHYSICS_RO

bool GV_PhyCollisionX(CInstance* self, int32_t index, RValue* out) {
    // The text must match the name registered below, since it is what a script author sees in the
    // error for a negative index.
    return CollisionPoint(self, index, out, 0, "phy_collision_x");
}
bool GV_PhyCollisionY(CInstance* self, int32_t index, RValue* out) {
    return CollisionPoint(self, index, out, 1, "phy_collision_y");
}
bool GV_PhyColNormalX(CInstance* self, int32_t index, RValue* out) {
    return CollisionPoint(self, index, out, 2, "phy_col_normal_x");
}
bool GV_PhyColNormalY(CInstance* self, int32_t index, RValue* out) {
    return CollisionPoint(self, index, out, 3, "phy_col_normal_y");
}
}  // namespace

// The order again fixes the slot ids. The writable variables come first and the ones without a
// setter follow from phy_mass on; that grouping is for reading only, and the nullptr is what marks
// a variable as having no setter.
void Variable_RegisterInstancePhysics() {
    Variable_BuiltIn_Register("phy_rotation", GV_PhyRotation, SV_PhyRotation);
    Variable_BuiltIn_Register("phy_position_x", GV_PhyPositionX, SV_PhyPositionX);
    Variable_BuiltIn_Register("phy_position_y", GV_PhyPositionY, SV_PhyPositionY);
    Variable_BuiltIn_Register("phy_angular_velocity", GV_PhyAngularVelocity, SV_PhyAngularVelocity);
    Variable_BuiltIn_Register("phy_linear_velocity_x", GV_PhyLinearVelocityX, SV_PhyLinearVelocityX);
    Variable_BuiltIn_Register("phy_linear_velocity_y", GV_PhyLinearVelocityY, SV_PhyLinearVelocityY);
    Variable_BuiltIn_Register("phy_speed_x", GV_PhySpeedX, SV_PhySpeedX);
    Variable_BuiltIn_Register("phy_speed_y", GV_PhySpeedY, SV_PhySpeedY);
    Variable_BuiltIn_Register("phy_angular_damping", GV_PhyAngularDamping, SV_PhyAngularDamping);
    Variable_BuiltIn_Register("phy_linear_damping", GV_PhyLinearDamping, SV_PhyLinearDamping);
    Variable_BuiltIn_Register("phy_bullet", GV_PhyBullet, SV_PhyBullet);
    Variable_BuiltIn_Register("phy_fixed_rotation", GV_PhyFixedRotation, SV_PhyFixedRotation);
    Variable_BuiltIn_Register("phy_active", GV_PhyActive, SV_PhyActive);
    Variable_BuiltIn_Register("phy_mass", GV_PhyMass, nullptr);
    Variable_BuiltIn_Register("phy_inertia", GV_PhyInertia, nullptr);
    Variable_BuiltIn_Register("phy_com_x", GV_PhyComX, nullptr);
    Variable_BuiltIn_Register("phy_com_y", GV_PhyComY, nullptr);
    Variable_BuiltIn_Register("phy_speed", GV_PhySpeed, nullptr);
    Variable_BuiltIn_Register("phy_dynamic", GV_PhyDynamic, nullptr);
    Variable_BuiltIn_Register("phy_kinematic", GV_PhyKinematic, nullptr);
    Variable_BuiltIn_Register("phy_sleeping", GV_PhySleeping, nullptr);
    Variable_BuiltIn_Register("phy_position_xprevious", GV_PhyPositionXprevious, nullptr);
    Variable_BuiltIn_Register("phy_position_yprevious", GV_PhyPositionYprevious, nullptr);
    Variable_BuiltIn_Register("phy_collision_points", GV_PhyCollisionPoints, nullptr);
    // The last four take an array index that picks the contact point. The other physics getters
    // ignore it.
    Variable_BuiltIn_Register("phy_collision_x", GV_PhyCollisionX, nullptr);
    Variable_BuiltIn_Register("phy_collision_y", GV_PhyCollisionY, nullptr);
    Variable_BuiltIn_Register("phy_col_normal_x", GV_PhyColNormalX, nullptr);
    Variable_BuiltIn_Register("phy_col_normal_y", GV_PhyColNormalY, nullptr);
}
