// Stand-ins until the physics world lands: no room has a world, so nothing is
// read, written or reported. Delete each line here as its service becomes real.
#include "Files/Physics/Physics.h"

void Physics_EnableAssertReporting() {}
void Physics_RegisterBuiltins() {}
bool Physics_RoomHasWorld(CRoom*) { return false; }
bool Physics_Read(void*, PhysicsQuantity, double*) { return false; }
void Physics_Write(void*, PhysicsQuantity, double) {}
bool Physics_ReadCollisionPoint(CInstance*, int32_t, int32_t, double*) { return false; }
