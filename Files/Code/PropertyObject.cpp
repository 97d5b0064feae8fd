/*
 * Creates objects that carry a bound self, a getter and a setter in three fixed slots;
 * Property_CreateValue wraps one in a value.
 */
#include "Files/Code/PropertyObject.h"

#include "Files/Code/JSObject.h"

ZZObjectBase* Property_Create(ZZObjectBase* boundSelf, PropertyRoutine getter, PropertyRoutine setter) {
    ZZObjectBase* property = ZZObjectBase::Alloc(3, KIND_UNDEFINED, OBJKIND_PROPERTY, false);
    if (!property) return nullptr;
    property->className = "Property";
    property->flags |= OBJFLAG_EXTENSIBLE;
    property->getOwnProperty = JS_Object_GetOwnProperty;
    property->deleteProperty = JS_Object_Delete;
    property->defineOwnProperty = JS_Object_DefineOwnProperty;
    // The slot numbers are the contract with readers of these objects, so their order must not
    // change.
    property->AddPointerAt(0, boundSelf, 0);
    property->AddPointerAt(1, reinterpret_cast<void*>(getter), 0);
    property->AddPointerAt(2, reinterpret_cast<void*>(setter), 0);
    return property;
}

void Property_CreateValue(RValue* out, ZZObjectBase* boundSelf, PropertyRoutine getter, PropertyRoutine setter) {
    // A failed allocation leaves a null object under KIND_OBJECT.
    out->obj = Property_Create(boundSelf, getter, setter);
    out->flags = 0;
    out->kind = KIND_OBJECT;
}
