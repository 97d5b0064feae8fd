#pragma once
// The script object model: property attributes and accessors over the
// member storage of ZZObjectBase, the readers that walk prototype chains,
// store, definition and deletion, and the objects the model creates.
//
// Result codes of conversions, calls and stores: 0 done, 1 the value cannot
// be converted (the caller reports), 2 a script exception is pending (the
// caller stops and passes 2 on).
#include <cstdint>

#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Instance/ZZObjectBase.h"

constexpr int JS_OK = 0;
constexpr int JS_NOT_CONVERTIBLE = 1;
constexpr int JS_EXCEPTION = 2;

// The three native hooks of objects made by the object model. GetOwnProperty
// copies the member's 16 bytes raw (no counts change), or leaves out unset.
void JS_Object_GetOwnProperty(ZZObjectBase* object, RValue* out, const char* name);
// Writes a bool: false when the member is not configurable.
void JS_Object_Delete(ZZObjectBase* object, RValue* out, const char* name, bool strict);
// 1 defined, 0 rejected, 2 rejected with the throw flag set.
int JS_Object_DefineOwnProperty(ZZObjectBase* object, const char* name, RValue* value, bool throwOnReject);

// Readers. Hooks are found walking from an object through its prototypes.
GetOwnPropertyHook JS_FindGetOwnPropertyHook(ZZObjectBase* object);
DefineOwnPropertyHook JS_FindDefineOwnPropertyHook(ZZObjectBase* object);
bool JS_HasProperty(ZZObjectBase* object, const char* name);
// The first set answer along the chain (raw 16 bytes), else unset.
void JS_GetProperty(ZZObjectBase* object, RValue* out, const char* name);
// Only the first hook found from the object.
void JS_GetPropertyFirstHook(ZZObjectBase* object, RValue* out, const char* name);
// The property value with accessors applied; out receives its own copy
// (release it). Returns 2 when a getter left a script exception pending.
int JS_Object_Get(ZZObjectBase* object, RValue* out, const char* name);

// Writers.
bool JS_Object_CanPut(ZZObjectBase* object, const char* name);
void JS_Object_Put(ZZObjectBase* object, RValue* value, const char* name, bool throwOnReject);

// Whether a value is an accessor property (an object value holding an accessor).
inline bool JS_IsAccessorValue(const RValue* v) {
    return RValue_IsObject(v) && v->obj && v->obj->objectKind == OBJKIND_ACCESSOR;
}
inline bool JS_IsSet(const RValue* v) { return !RValue_IsUnset(v); }

// Objects.
// The root "Object" prototype, created on first use.
ZZObjectBase* JS_GetObjectPrototype();
// Makes the process-wide root prototype (the game file's loader calls it).
void JS_InitObjectPrototype();
// A new root prototype (not cached).
ZZObjectBase* JS_CreateObjectPrototype();
// The one prototype every instance shares, class "[[Instance]]", made on
// first use; forgotten with the other shared prototypes at a restart.
ZZObjectBase* JS_GetInstancePrototype();
void JS_ResetInstancePrototype();
// out (treated as empty) becomes a new plain object with the root prototype.
void JS_NewObject(RValue* out);
// As JS_NewObject, for a caller about to add `memberCount` members: the
// object comes with its member map, sized for them.
void JS_NewObjectForMembers(RValue* out, uint32_t memberCount);
// A new native function object of the built-in signature.
ZZObjectBase* JS_CreateNativeFunction(BuiltinRoutine routine, int32_t length, bool constructor);
// 0, 1 or 2 as HasInstanceRoutine says.
int JS_Function_HasInstance(ZZObjectBase* function, const RValue* value);
// The default text form of a struct ("toString" of the root prototype).
void JS_Object_ToString(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// The process-wide prototypes that no component sets (always null).
extern ZZObjectBase* g_JSFunctionPrototype;
// Forgets the root prototype (the restart loop makes a new one).
void JS_ResetObjectPrototype();

// Calling method objects from native code (0, or 2 when an exception is pending).
int Method_Invoke(CInstance* self, CInstance* other, RValue* result, ZZObjectBase* method, int argc, RValue* args);
// 1 without calling when the value is not a method object.
int Method_CallWithSelfOther(CInstance* self, CInstance* other, RValue* result, const RValue* value, int argc,
                             RValue* args);
int Method_Call(ZZObjectBase* object, RValue* result, const RValue* method, int argc, RValue* args);
int JS_Accessor_CallGetter(ZZObjectBase* object, RValue* result, const RValue* accessor);
int JS_Accessor_CallSetter(ZZObjectBase* object, RValue* value, const RValue* accessor);

// "Arguments" objects.
void JS_Arguments_Create(RValue* out, ZZObjectBase* function, int argc, RValue* args);
void JS_Arguments_GetOwnProperty(ZZObjectBase* object, RValue* out, const char* name);
void JS_Arguments_Put(ZZObjectBase* object, RValue* value, const char* name);
