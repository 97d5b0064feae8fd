#pragma once
// Values that hold a "Property" object: reads of such a value call its getter
// and writes its setter (RValue_ReadOrGetProperty, RValue_AssignOrSetProperty
// in RValue.h). Own members 0, 1 and 2 of the object hold the bound self (may
// be null), the getter and the setter as pointers.
#include "Files/Instance/ZZObjectBase.h"

// Whether the whole kind word is KIND_OBJECT and the object is a "Property".
inline bool RValue_HoldsProperty(const RValue* v) {
    return v->kind == KIND_OBJECT && v->obj && v->obj->objectKind == OBJKIND_PROPERTY;
}
