#pragma once
// The internal built-ins that compiled code calls for object and array
// literals, `new`, `typeof`, `instanceof`, exceptions and special values.
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"

// Registers them, in their fixed order, through the built-in registry.
void JSRuntime_RegisterBuiltins();
// The first instance (or object) a target value names, or null.
ZZObjectBase* JS_GetInstanceById(CInstance* self, CInstance* other, const RValue* target);
// The type name of a value as "@@typeof@@" gives it.
const char* JS_TypeOf(const RValue* value);
// The routine of "@@NewObject@@", the built-in a struct literal calls, whose
// work the literal's prepared handler does itself.
BuiltinRoutine JS_NewObjectRoutine();
