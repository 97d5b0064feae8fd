#pragma once
// The built-in variable table: the variables the engine defines for every
// game (x, sprite_index, room, score ...), each a getter and an optional
// setter registered by name. A built-in's slot id is its index here; the
// instance variables come first. Variable_Read and Variable_Write are the
// member read and write of every object that compiled code uses.
#include <cstdint>

struct RValue;
class CInstance;
class ZZObjectBase;

using BuiltinVariableGetter = bool (*)(CInstance* self, int32_t arrayIndex, RValue* out);
using BuiltinVariableSetter = bool (*)(CInstance* self, int32_t arrayIndex, RValue* value);
// The setter's work for a number given to an instance (the setter converts
// its value to a float and does just this).
using BuiltinNumberSetter = void (*)(CInstance* instance, float value);

struct BuiltinVariableEntry {
    char* name;  // owned copy
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;
    bool canSet;
    // For an instance variable that is a number held on the instance: the
    // field its getter gives for an instance, and its setter's work for a
    // number, which the VM's short ways for self and other use. Null for
    // every other variable.
    float CInstance::*numberField;
    BuiltinNumberSetter setNumber;
};

inline constexpr int32_t BUILTIN_VARIABLE_MAX = 500;
// Whether a variable id may name a built-in variable, whose push and pop
// the VM leaves to the built-in's accessors.
inline constexpr bool Variable_MayBeBuiltinId(int32_t id) { return id < BUILTIN_VARIABLE_MAX; }
// Ids up to this are candidate built-in indices for the readers and writers.
inline constexpr int32_t BUILTIN_VARIABLE_ID_LIMIT = 9999;

extern BuiltinVariableEntry g_BuiltinVariables[BUILTIN_VARIABLE_MAX];
extern int32_t g_BuiltinVariableCount;
// Entries below it are instance variables, the rest global built-ins.
extern int32_t g_BuiltinInstanceVariableCount;

// Rollback state read by Variable_Write: session running, read-only depth and reason.
extern bool g_RollbackSessionRunning;
extern int32_t g_RollbackReadOnlyDepth;
extern char g_RollbackReadOnlyReason[256];

// Creates the name map and registers every built-in variable (instance
// variables first, then the globals).
void Variable_BuiltIn_Init();
void Variable_BuiltIn_Register(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter);
// Registers an instance variable that is a number held on the instance,
// with the field its getter reads and the work its setter does for a number.
void Variable_BuiltIn_RegisterNumber(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter,
                                     float CInstance::*field, BuiltinNumberSetter setNumber);
// Records the count of instance variables; called before the globals register.
void Variable_BuiltIn_BeginGlobals();
int32_t Variable_BuiltIn_Find(const char* name);
const char* Variable_BuiltIn_GetName(int32_t index);
bool Variable_BuiltIn_Get(CInstance* self, int32_t index, int32_t arrayIndex, RValue* out);
bool Variable_BuiltIn_Set(CInstance* self, int32_t index, int32_t arrayIndex, RValue* value);
// Forgets every built-in variable, names included, until the next Init.
void Variable_BuiltIn_Free();
void Variable_BuiltIn_DumpNames();

// Reads a variable of any object: a built-in instance variable through its
// getter, else the member (searching the prototype chain).
bool Variable_Read(ZZObjectBase* object, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow);
// Writes a variable of any object.
bool Variable_Write(ZZObjectBase* object, int32_t id, int32_t arrayIndex, RValue* value);

// The registrations of the built-in variables themselves (the instance and
// global variable tables).
void Variable_RegisterInstanceBuiltins();
void Variable_RegisterGlobalBuiltins();
