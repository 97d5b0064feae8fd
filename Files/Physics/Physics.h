#pragma once
// The physics services that the start-up, the loader and the built-in
// variables call. Their stand-in bodies are in Physics_StandIns.cpp until the
// physics world lands.
#include <cstdint>

class CInstance;
class CRoom;

// -debug and the options file's Debug key: physics asserts are reported.
void Physics_EnableAssertReporting();
void Physics_RegisterBuiltins();

// The quantities of a physics object that built-in variables read and write,
// in room units and degrees.
enum class PhysicsQuantity {
    Rotation, PositionX, PositionY, AngularVelocity, LinearVelocityX, LinearVelocityY, SpeedX, SpeedY,
    AngularDamping, LinearDamping, Bullet, FixedRotation, Active, Mass, Inertia, ComX, ComY, Speed, Dynamic,
    Kinematic, Sleeping, PositionXPrevious, PositionYPrevious, CollisionPoints,
};
bool Physics_RoomHasWorld(CRoom* room);
// False when the room has no physics world.
bool Physics_Read(void* physicsObject, PhysicsQuantity quantity, double* out);
void Physics_Write(void* physicsObject, PhysicsQuantity quantity, double value);
// Contact point i of the instance's current collision (x, y, normal x, normal y by part 0 to 3).
bool Physics_ReadCollisionPoint(CInstance* instance, int32_t part, int32_t index, double* out);
