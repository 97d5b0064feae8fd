#pragma once
// "Property" objects: a value holding one behaves like a variable whose reads
// call the getter and whose writes call the setter. Own members 0, 1 and 2
// hold the bound self (may be null), the getter and the setter as pointers.
#include "Files/Code/RValueProperty.h"
#include "Files/Instance/ZZObjectBase.h"

ZZObjectBase* Property_Create(ZZObjectBase* boundSelf, PropertyRoutine getter, PropertyRoutine setter);
// The same, stored in the value as KIND_OBJECT (flags 0); nothing released.
void Property_CreateValue(RValue* out, ZZObjectBase* boundSelf, PropertyRoutine getter, PropertyRoutine setter);
