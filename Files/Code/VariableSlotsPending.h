#pragma once
// Least of the variable store that values and objects need until the
// variable tables land: slot ids of names and the instance slot count.
#include <cstdint>

class ZZObjectBase;

// The script object whose members are the global variables.
extern ZZObjectBase* GlobalObject;

// Slot count of every new instance and struct (the variable chunk's count).
uint32_t Variable_InstanceSlotCount();
void Variable_SetInstanceSlotCount(uint32_t count);
// Slot id of a name, -1 when the name has none (never creates one).
int32_t Variable_FindSlotId(const char* name);
// Slot id of a name, made from 100000 upward in order of first resolution.
int32_t Variable_FindOrAddSlotId(const char* name);
// The name of a slot id for messages ("<unknown variable>" when none).
const char* Variable_GetName(int32_t instanceType, int32_t id);
// Index of a built-in variable, -1 when the name is none.
int32_t Variable_BuiltIn_Find(const char* name);
