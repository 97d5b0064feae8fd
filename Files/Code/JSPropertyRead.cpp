// Reading properties: the own-property hook of the object model and the
// readers that walk prototype chains asking the first hook found.
#include "Files/Code/JSObject.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"

void JS_Object_GetOwnProperty(ZZObjectBase* object, RValue* out, const char* name) {
    RValue_InitUnset(out);
    if (!object->members) return;
    if (RValue* cell = ZZObjectBase::FindOwnSlot(object, Variable_FindOrAddSlotId(name))) *out = *cell;
}

GetOwnPropertyHook JS_FindGetOwnPropertyHook(ZZObjectBase* object) {
    for (ZZObjectBase* p = object; p; p = p->prototype)
        if (p->getOwnProperty) return p->getOwnProperty;
    return nullptr;
}

DefineOwnPropertyHook JS_FindDefineOwnPropertyHook(ZZObjectBase* object) {
    for (ZZObjectBase* p = object; p; p = p->prototype)
        if (p->defineOwnProperty) return p->defineOwnProperty;
    return nullptr;
}

namespace {
// Asks, for the object and then each prototype, the first hook found from
// it; stops at the first set answer.
void FirstAnswerOnChain(ZZObjectBase* object, RValue* out, const char* name) {
    RValue_InitUnset(out);
    for (ZZObjectBase* p = object; p; p = p->prototype) {
        GetOwnPropertyHook hook = JS_FindGetOwnPropertyHook(p);
        if (!hook) return;
        hook(p, out, name);
        if (JS_IsSet(out)) return;
    }
}
}  // namespace

bool JS_HasProperty(ZZObjectBase* object, const char* name) {
    RValue answer;
    FirstAnswerOnChain(object, &answer, name);
    return JS_IsSet(&answer);
}

void JS_GetProperty(ZZObjectBase* object, RValue* out, const char* name) { FirstAnswerOnChain(object, out, name); }

void JS_GetPropertyFirstHook(ZZObjectBase* object, RValue* out, const char* name) {
    RValue_InitUnset(out);
    if (GetOwnPropertyHook hook = JS_FindGetOwnPropertyHook(object)) hook(object, out, name);
}

int JS_Object_Get(ZZObjectBase* object, RValue* out, const char* name) {
    RValue answer;
    FirstAnswerOnChain(object, &answer, name);
    if (!JS_IsAccessorValue(&answer)) {
        RValue_CopyInto(out, &answer);
        return JS_OK;
    }
    return JS_Accessor_CallGetter(object, out, &answer);
}
