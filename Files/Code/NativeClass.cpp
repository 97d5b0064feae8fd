/*
 * Gives native objects their class name, property hooks and shared prototype. NativeClass_Setup
 * builds the prototype when the class's cache is empty, roots it and records the address of the
 * cache; later objects only link to it. NativeClass_ResetPrototypes walks those addresses, so each
 * cache variable must outlive its entry in the list.
 */
#include "Files/Code/NativeClass.h"

#include <vector>

#include "Files/Code/GCHooks.h"
#include "Files/Code/JSObject.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Instance/GCWriteBarrier.h"

namespace {
// The caches that hold a prototype, so that a restart empties them all.
std::vector<ZZObjectBase**>& NativePrototypeCaches() {
    static std::vector<ZZObjectBase**> caches;
    return caches;
}

void SetPlainObjectHooks(ZZObjectBase* object) {
    object->getOwnProperty = JS_Object_GetOwnProperty;
    object->deleteProperty = JS_Object_Delete;
    object->defineOwnProperty = JS_Object_DefineOwnProperty;
}

ZZObjectBase* BuildNativePrototype(const char* prototypeName, const NativeAccessor* table, size_t count) {
    ZZObjectBase* root = JS_GetObjectPrototype();
    RValue value;
    RValue_NewStruct(&value);
    ZZObjectBase* prototype = value.obj;
    // Guards the prototype while the accessor properties are allocated; the root container takes
    // over at the end, before this guard goes.
    GCTempRoot keep(prototype);
    prototype->prototype = root;
    GC_WriteBarrier(prototype, root);
    prototype->className = prototypeName;
    prototype->flags |= OBJFLAG_EXTENSIBLE;
    prototype->objectKind = OBJKIND_PROTOTYPE;
    prototype->getOwnProperty = JS_Object_GetOwnProperty;
    for (size_t i = 0; i < count; ++i)
        ZZObjectBase::AddNativeProperty(prototype, table[i].name, true, table[i].getter, table[i].setter, 0);
    GCRootContainer_Add(prototype);
    return prototype;
}
}  // namespace

void NativeClass_Setup(ZZObjectBase* object, ZZObjectBase** cache, const char* className, const char* prototypeName,
                       const NativeAccessor* table, size_t count) {
    object->className = className;
    object->flags |= OBJFLAG_EXTENSIBLE;
    SetPlainObjectHooks(object);
    // Without a cache the object keeps the prototype it already had.
    if (cache == nullptr) return;
    // The address is listed only when a prototype is built, so a cache appears once between two
    // resets.
    if (*cache == nullptr) {
        *cache = BuildNativePrototype(prototypeName, table, count);
        NativePrototypeCaches().push_back(cache);
    }
    object->prototype = *cache;
    GC_WriteBarrier(object, *cache);
}

void NativeClass_ResetPrototypes() {
    for (ZZObjectBase** cache : NativePrototypeCaches()) {
        if (*cache != nullptr) GCRootContainer_Remove(*cache);
        *cache = nullptr;
    }
    // Emptied together with the caches, so the next setup builds and lists each prototype anew.
    NativePrototypeCaches().clear();
}
