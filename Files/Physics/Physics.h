#pragma once
// The physics services that the start-up, the loader, the rooms, the
// instances, the frame loop and the built-in variables call. The world itself
// is CPhysicsWorld (PhysicsWorld.h); callers outside Files/Physics/ need only
// this header.
#include <cstdint>

class CInstance;
class CPhysicsWorld;
class CRoom;

// -debug and the options file's Debug key: inputs the physics library would
// refuse with an abort are reported as runtime errors instead of being
// replaced silently by the library's fallback.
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

// A room definition's world from its record (update speed the game's frame
// rate, the record's scale and gravity), and a live room's copy of it.
CPhysicsWorld* Physics_CreateDefinitionWorld(int32_t updateSpeed, float scale, float gravityX, float gravityY);
CPhysicsWorld* Physics_CopyWorld(const CPhysicsWorld* definition);
// Tears the world down and deletes it (its instances lose their bodies).
void Physics_DeleteWorld(CPhysicsWorld* world);
// One frame of simulation: the motion pass of a room with a world.
void Physics_UpdateWorld(CPhysicsWorld* world, int32_t roomSpeed, bool pathsActive);

// The instance's body from its object's physics settings, when the object
// uses physics and the room has a world.
void Physics_CreateInstanceBody(CInstance* instance, CRoom* room);
// Destroys and deletes the instance's physics object, if it has one.
void Physics_DestroyInstanceBody(CInstance* instance);

// At exit: every fixture definition and joint record still held (the rooms
// have freed the worlds and bodies by then).
void Physics_FreeAll();
