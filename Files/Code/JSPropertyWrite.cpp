// Storing into a property ([[Put]]): the writability test, inherited
// accessors, and new own properties.
#include <cstring>

#include "Files/Code/JSObject.h"
#include "Files/Code/RuntimeError.h"

namespace {
// Carries out an assignment to a property. JS_Object_Put first asks JS_Object_CanPut, then takes
// one of three ways: an own data property gets the new value, an accessor found on the chain has
// its setter called, and otherwise a new own property is defined. Definitions go through the first
// hook found on the chain, or the default routine if there is none.
bool IsArgumentsObject(const ZZObjectBase* object) {
    return object->className && std::strcmp(object->className, "Arguments") == 0;
}

bool SetterPresent(const RValue* accessor) {
    const RValue* setter = accessor->obj->slots ? nullptr : ZZObjectBase::FindOwnSlot(accessor->obj, 1);
    if (!setter) return false;
    uint32_t kind = RValue_Kind(setter);
    return kind != KIND_UNSET && kind != KIND_UNDEFINED;
}

void FirstSetAnswerFrom(ZZObjectBase* object, RValue* out, const char* name) {
    RValue_InitUnset(out);
    for (ZZObjectBase* p = object; p; p = p->prototype) {
        JS_GetPropertyFirstHook(p, out, name);
        if (JS_IsSet(out)) return;
    }
}

int Define(ZZObjectBase* object, const char* name, RValue* value, bool throwOnReject) {
    if (DefineOwnPropertyHook hook = JS_FindDefineOwnPropertyHook(object))
        return hook(object, name, value, throwOnReject);
    return JS_Object_DefineOwnProperty(object, name, value, throwOnReject);
}
}  // namespace

// An own property decides alone. Without one, an inherited read-only value also blocks the
// assignment, so it cannot be shadowed this way.
bool JS_Object_CanPut(ZZObjectBase* object, const char* name) {
    RValue own;
    JS_GetPropertyFirstHook(object, &own, name);
    uint32_t kind = RValue_Kind(&own);
    if (kind != KIND_UNSET && kind != KIND_UNDEFINED) {
        if (JS_IsAccessorValue(&own)) return SetterPresent(&own);
        return (own.flags & RVFLAG_WRITABLE) != 0;
    }
    if (!object->prototype) return object->IsExtensible();
    RValue inherited;
    FirstSetAnswerFrom(object, &inherited, name);
    uint32_t inheritedKind = RValue_Kind(&inherited);
    if (inheritedKind == KIND_UNSET || inheritedKind == KIND_UNDEFINED || JS_IsAccessorValue(&inherited))
        return object->IsExtensible();
    return (inherited.flags & RVFLAG_WRITABLE) != 0;
}

void JS_Object_Put(ZZObjectBase* object, RValue* value, const char* name, bool throwOnReject) {
    if (!JS_Object_CanPut(object, name)) {
        // Without throwOnReject a refused assignment is dropped silently.
        if (throwOnReject) RuntimeError_Report("NoMessage");
        return;
    }
    RValue own;
    JS_GetPropertyFirstHook(object, &own, name);
    if (JS_IsSet(&own) && !JS_IsAccessorValue(&own)) {
        RValue stored = *value;
        // The define step takes the requested attributes from the flags word, so the old ones are
        // carried over. If the value came with flags 0, a writable property would become read-only
        // after its first assignment. The work is done on a local so that the caller's value keeps
        // its flags.
        stored.flags = own.flags;
        if (IsArgumentsObject(object))
            JS_Arguments_Put(object, &stored, name);
        else
            Define(object, name, &stored, throwOnReject);
        return;
    }
    RValue found;
    FirstSetAnswerFrom(object, &found, name);
    if (JS_IsAccessorValue(&found)) {
        // The setter runs on the object assigned to, even when a prototype holds the accessor.
        JS_Accessor_CallSetter(object, value, &found);
        return;
    }
    RValue stored = *value;
    stored.flags = RVFLAG_MEMBER_DEFAULT;
    Define(object, name, &stored, throwOnReject);
}
