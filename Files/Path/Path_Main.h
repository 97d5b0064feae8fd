#pragma once
// The path table: game paths from the PATH chunk and those scripts make.
// Script path indices are slot indices; an empty slot (a deleted path) is
// never reused, since new paths always go to a new last slot.
// Path_Init, Path_ClearTable and Path_FreeAll are declared with the other
// loader services in Files/Particle/Particle.h.
#include <cstdint>

class CPath;

// Builds the table from the PATH chunk's body. False when the chunk is
// damaged (reported as game-file damage): the slots whose records lie in the
// chunk are loaded, the others stay empty.
bool Path_Load(const uint8_t* data, uint32_t size);

// Number of slots, used or not.
int32_t Path_Count();
// The slots that hold a path.
int32_t Path_CountLoaded();
bool Path_Exists(int32_t index);
// Null outside the table or for an empty slot.
CPath* Path_Get(int32_t index);
// "<undefined>" outside the table or for an empty slot; null for a path
// put into an emptied slot by Path_Assign, which has no name.
const char* Path_GetName(int32_t index);
// The lowest used slot with exactly this name, else -1.
int32_t Path_Find(const char* name);

// A new empty path in a new last slot named "__newpath<index>"; its index
// (-1 when memory ran out).
int32_t Path_Add();
// A copy of the path in a new last slot; -1 for a missing path.
int32_t Path_Duplicate(int32_t index);
// Copies the source path into the target slot, making a path there when the
// slot is empty. False for a missing source or a target outside the table;
// a path assigned to itself is reported and refused.
bool Path_Assign(int32_t target, int32_t source);
// Deletes the path and its name; false for a missing path.
bool Path_Delete(int32_t index);

// Registers the path built-ins (Files/Function/Function_Path.cpp) in the
// resource group.
void Path_RegisterBuiltins();
