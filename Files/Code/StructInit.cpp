/*
 * Turns objects made by native code into plain structs by setting their class name, hooks and
 * prototype. All of them share one prototype, which is built on first use, held in the collector's
 * root container and forgotten on reset. A reset makes the next request build a new one.
 */
#include "Files/Code/StructInit.h"

#include "Files/Code/GCHooks.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RValue.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ZZObjectBase.h"

namespace {
ZZObjectBase* s_prototype = nullptr;
}  // namespace

ZZObjectBase* Struct_GetPrototype() {
    if (s_prototype) return s_prototype;
    RValue value;
    RValue_NewStruct(&value);
    ZZObjectBase* prototype = value.obj;
    // The prototype has none of its own, so a lookup along the chain ends here.
    prototype->prototype = nullptr;
    prototype->className = "___struct___";
    prototype->flags |= OBJFLAG_EXTENSIBLE;
    prototype->objectKind = OBJKIND_PROTOTYPE;
    // Holds the prototype while the function and its property are created, until the root
    // container takes it over below.
    GCTempRoot root(prototype);
    ZZObjectBase* toString = JS_CreateNativeFunction(JS_Object_ToString, 0, false);
    prototype->AddObject("toString", toString, RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE);
    prototype->getOwnProperty = JS_Object_GetOwnProperty;
    GCRootContainer_Add(prototype);
    s_prototype = prototype;
    return s_prototype;
}

void Struct_InitObject(ZZObjectBase** object) {
    ZZObjectBase* target = *object;
    target->className = "Object";
    target->flags |= OBJFLAG_EXTENSIBLE;
    target->getOwnProperty = JS_Object_GetOwnProperty;
    target->deleteProperty = JS_Object_Delete;
    target->defineOwnProperty = JS_Object_DefineOwnProperty;
    // The first call allocates here, so a caller whose object is not yet rooted fetches the
    // prototype beforehand, as Struct_NewPlain does.
    target->prototype = Struct_GetPrototype();
    GC_WriteBarrier(target, target->prototype);
}

ZZObjectBase* Struct_NewPlain(RValue* out) {
    // The prototype first: making it allocates, and the new struct is not
    // yet held anywhere the collector looks.
    Struct_GetPrototype();
    RValue_NewStruct(out);
    out->flags = 0;
    Struct_InitObject(&out->obj);
    return out->obj;
}

void Struct_ResetPrototype() {
    if (s_prototype) GCRootContainer_Remove(s_prototype);
    s_prototype = nullptr;
}
