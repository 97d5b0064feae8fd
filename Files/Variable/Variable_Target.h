#pragma once
// Variables of other instances: of every instance of an object, of all
// instances, or of one instance given by its id.
#include <cstdint>

struct RValue;
class CInstance;

// Calls `visit` for every instance a target names (an object index, -3 all,
// or an instance id) that may be accessed, in order, until it answers false;
// pending instances are included for writes. Whether any instance was found.
using InstanceVisitor = bool (*)(CInstance* instance, void* context);
bool Variable_ForEachTarget(int32_t target, bool includePending, InstanceVisitor visit, void* context);
// The name of an object definition, null when there is none.
const char* Variable_ObjectName(int32_t objectIndex);
// The id of an instance; -1 for an object that is not an instance.
int32_t Variable_InstanceId(CInstance* instance);

// Set when the last read found no instance for its target.
extern bool g_VariableNoInstance;

// Reads from the first eligible instance of the target; false (no-instance
// flag set) when there is none.
bool Variable_GetValue(int32_t target, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow);
// Writes into every eligible instance of the target; the last write's result.
bool Variable_SetValue(int32_t target, int32_t id, int32_t arrayIndex, RValue* value);
// The name of what a target names, for messages.
const char* Variable_GetTargetName(CInstance* self, CInstance* other, int32_t target);
