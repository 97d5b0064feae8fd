// Objects the object model makes: the root "Object" prototype, the
// instances' shared prototype, plain objects, native function objects, and
// the instance test of `instanceof`.
#include "Files/Code/CScriptRef.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Script/Script_Main.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ObjectMemberMap.h"

// Builds the objects scripts start from and links them into prototype chains. The root prototype
// is made on first request and stays registered as a collection root until its reset; plain
// objects point at it. The root, plain objects and native functions get the same three property
// hooks, which the property readers and writers look up along the chain. A reset unregisters a
// prototype and clears its pointer, so the next request builds a new one while older objects keep
// the one they had.
ZZObjectBase* g_JSFunctionPrototype = nullptr;

namespace {
ZZObjectBase* g_objectPrototype = nullptr;
ZZObjectBase* g_instancePrototype = nullptr;

void SetHooks(ZZObjectBase* object) {
    object->getOwnProperty = JS_Object_GetOwnProperty;
    object->deleteProperty = JS_Object_Delete;
    object->defineOwnProperty = JS_Object_DefineOwnProperty;
}

void ConstructNewObject(RValue& result, CInstance*, CInstance*, int, RValue*) { JS_NewObject(&result); }
}  // namespace

// The temporary root ends with this call, so the caller must register the returned prototype, as
// JS_InitObjectPrototype does.
ZZObjectBase* JS_CreateObjectPrototype() {
    ZZObjectBase* prototype = ZZObjectBase::Alloc(Variable_InstanceSlotCount(), KIND_UNSET, OBJKIND_PROTOTYPE, false);
    prototype->className = "Object";
    prototype->flags |= OBJFLAG_EXTENSIBLE;
    SetHooks(prototype);
    // Making the toString function allocates, and at that point only this local refers to the
    // prototype.
    GCTempRoot root(prototype);
    ZZObjectBase* toString = JS_CreateNativeFunction(JS_Object_ToString, 0, false);
    prototype->AddObject("toString", toString, RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE);
    return prototype;
}

void JS_InitObjectPrototype() {
    if (g_objectPrototype) return;
    g_objectPrototype = JS_CreateObjectPrototype();
    GCRootContainer_Add(g_objectPrototype);
}

ZZObjectBase* JS_GetObjectPrototype() {
    JS_InitObjectPrototype();
    return g_objectPrototype;
}

void JS_ResetObjectPrototype() {
    if (g_objectPrototype) GCRootContainer_Remove(g_objectPrototype);
    g_objectPrototype = nullptr;
}

ZZObjectBase* JS_GetInstancePrototype() {
    if (g_instancePrototype == nullptr) {
        g_instancePrototype = Code_CreateStaticsObject();
        g_instancePrototype->className = "[[Instance]]";
    }
    return g_instancePrototype;
}

void JS_ResetInstancePrototype() {
    if (g_instancePrototype) GCRootContainer_Remove(g_instancePrototype);
    g_instancePrototype = nullptr;
}

namespace {
// Gives a new struct what every plain object has: the root prototype, class
// name "Object", extensible, the three hooks; out holds it.
void MakePlainObject(RValue* out, ZZObjectBase* object, ZZObjectBase* prototype) {
    out->obj = object;
    out->flags = 0;
    out->kind = KIND_OBJECT;
    object->prototype = prototype;
    GC_WriteBarrier(object, prototype);
    object->className = "Object";
    object->flags |= OBJFLAG_EXTENSIBLE;
    SetHooks(object);
}
}  // namespace

void JS_NewObject(RValue* out) {
    // Fetched before the struct is made: the first call allocates the prototype, and no half-made
    // struct should exist during that allocation.
    ZZObjectBase* prototype = JS_GetObjectPrototype();
    RValue_NewStruct(out);
    MakePlainObject(out, out->obj, prototype);
}

void JS_NewObjectForMembers(RValue* out, uint32_t memberCount) {
    ZZObjectBase* prototype = JS_GetObjectPrototype();
    ZZObjectBase* object = ZZObjectBase::AllocWithMemberMap(Variable_InstanceSlotCount(), KIND_UNSET, OBJKIND_STRUCT);
    object->members->Reserve(memberCount);
    MakePlainObject(out, object, prototype);
}

ZZObjectBase* JS_CreateNativeFunction(BuiltinRoutine routine, int32_t length, bool constructor) {
    RValue value;
    RValue_NewMethodObject(&value);
    auto* function = AsMethod(value.obj);
    // Read at the time of the call: a function made while this pointer is still null keeps a null
    // prototype.
    function->prototype = g_JSFunctionPrototype;
    function->className = "Function";
    function->flags |= OBJFLAG_EXTENSIBLE;
    SetHooks(function);
    function->routine = routine;
    function->routineArgCount = length;
    function->hasInstance = JS_Function_HasInstance;
    if (constructor) {
        function->construct = ConstructNewObject;
        function->flags |= OBJFLAG_CONSTRUCTIBLE;
    }
    // Attributes of 0 make the length read-only, hidden from enumeration and impossible to delete:
    // JS_Object_Delete answers 0 for it.
    function->AddInt("length", length, 0);
    return function;
}

// Answers 1 for an instance, 0 for none, and 2 when the function's slot 0 holds no object to
// compare with. A value that is not an object gives 0 before slot 0 is looked at. The walk starts
// at the value's prototype, not at the value: with a chain a, b, c and slot 0 holding c, a gives
// 1, but c itself gives 0.
int JS_Function_HasInstance(ZZObjectBase* function, const RValue* value) {
    if (!RValue_IsObject(value) || !value->obj) return 0;
    RValue* prototypeMember = function->slots && function->slotCount > 0 ? &function->slots[0]
                                                                         : ZZObjectBase::FindOwnSlot(function, 0);
    if (!prototypeMember || !RValue_IsObject(prototypeMember)) return 2;
    for (ZZObjectBase* p = value->obj->prototype; p; p = p->prototype)
        if (p == prototypeMember->obj) return 1;
    return 0;
}
