#pragma once
// Least of the instance, room, sprite, collision and frame-loop services the
// built-in variables call until those subsystems land.
#include <cstdint>

class CInstance;
class CRoom;

// Size and origin of a sprite; false when the index names no sprite.
bool Sprite_GetMetrics(int32_t index, float* width, float* height, float* xorigin, float* yorigin);
// Frame-loop globals: map ids of the async event, event data and in-app
// purchase data (-1 when none).
int32_t Run_AsyncLoadMap();
int32_t Run_EventDataMap();
int32_t Run_IAPDataMap();
// Collision index.
void Collision_MarkInstanceDirty(CInstance* instance);
void Collision_RemoveInstance(CInstance* instance);
bool Collision_KeepAll();
// Rooms and layers.
bool Layer_IsDynamic(int32_t layerId);
bool Room_HasLayer(CRoom* room, int32_t layerId);
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
void Layer_AddInstance(CRoom* room, int32_t layerId, CInstance* instance);

// Physics: the quantities of a physics object that built-in variables read
// and write, in room units and degrees. Reads give false when the room has
// no physics world.
enum class PhysicsQuantity {
    Rotation, PositionX, PositionY, AngularVelocity, LinearVelocityX, LinearVelocityY, SpeedX, SpeedY,
    AngularDamping, LinearDamping, Bullet, FixedRotation, Active, Mass, Inertia, ComX, ComY, Speed, Dynamic,
    Kinematic, Sleeping, PositionXPrevious, PositionYPrevious, CollisionPoints,
};
bool Physics_RoomHasWorld(CRoom* room);
bool Physics_Read(void* physicsObject, PhysicsQuantity quantity, double* out);
void Physics_Write(void* physicsObject, PhysicsQuantity quantity, double value);
// Contact point i of the instance's current collision (x, y, normal x, normal y by part 0 to 3).
bool Physics_ReadCollisionPoint(CInstance* instance, int32_t part, int32_t index, double* out);
