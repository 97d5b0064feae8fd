#pragma once
// Placement tests: what the calling instance would touch if it stood at
// (x, y). The instance is moved there, the collision trees (or, for an
// instance id or an object with few instances, the instance lists) are
// asked, and the instance is put back where it was. Only instances of the
// mover's own tree class count, and never the mover itself.
#include <cstdint>

#include "Files/Instance/CollisionQueries.h"

class CInstance;

// The first instance of the target met at (x, y), or null; with a list
// every instance met is appended and the result may be null. The mover's
// position and box are as before afterwards.
CInstance* Command_InstancePlace(CInstance* self, int32_t target, CollisionHitList* list, float x, float y);
// True when no instance of the target is met at (x, y).
bool Command_PlaceEmpty(CInstance* self, int32_t target, float x, float y);
// True when no solid instance is met at (x, y).
bool Command_PlaceFree(CInstance* self, float x, float y);
// Command_InstancePlace without a list found an instance.
bool Command_PlaceMeeting(CInstance* self, int32_t target, float x, float y);
