#pragma once
// Least of the object model that values and objects need until it lands:
// property hooks and reads, number conversion, callability and method calls.
#include "Files/Code/RValue.h"

class ZZObjectBase;

// The three native hooks of objects made by the object model.
void JS_Object_GetOwnProperty(ZZObjectBase* object, RValue* out, const char* name);
void JS_Object_Delete(ZZObjectBase* object, RValue* out, const char* name, bool strict);
int JS_Object_DefineOwnProperty(ZZObjectBase* object, const char* name, RValue* value, bool throwOnReject);
// The first set answer along the prototype chain (16 bytes copied, no counts), else unset.
void JS_GetProperty(ZZObjectBase* object, RValue* out, const char* name);
// Number conversion: 0 converted, 1 not convertible, 2 a script exception is pending.
int JS_ToNumber(RValue* out, const RValue* value, bool preferInt64);
bool JS_IsCallable(const RValue* value);
// Calls a method value with self and other the object: 0 called, 1 not a
// method, 2 a script exception is pending.
int Method_Call(ZZObjectBase* object, RValue* result, const RValue* method, int argc, RValue* args);
