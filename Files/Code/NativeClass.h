#pragma once
// Engine objects that scripts reach through properties: each class shares
// one prototype, built on first use from a table of accessors, that holds a
// "Property" per row. The prototypes stay collector roots until the
// collector forgets its roots at shutdown or restart.
#include <cstddef>

#include "Files/Instance/ZZObjectBase.h"

struct NativeAccessor {
    const char* name;
    PropertyRoutine getter;
    PropertyRoutine setter;  // null: read only
};

// Gives the object its class name, the plain-object hooks and the class's
// prototype; the prototype (class name prototypeName) is built into *cache
// on the first call. A null cache installs the hooks only.
void NativeClass_Setup(ZZObjectBase* object, ZZObjectBase** cache, const char* className, const char* prototypeName,
                       const NativeAccessor* table, size_t count);
template <size_t N>
void NativeClass_Setup(ZZObjectBase* object, ZZObjectBase** cache, const char* className, const char* prototypeName,
                       const NativeAccessor (&table)[N]) {
    NativeClass_Setup(object, cache, className, prototypeName, table, N);
}
// Empties every cache filled so far (the root container is being forgotten).
void NativeClass_ResetPrototypes();
