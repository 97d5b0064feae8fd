#pragma once
// The routines through which values, objects and the collector reach the
// code above them: the variable table whose slot ids key every member, the
// object model that converts, calls and makes objects, the roots held above
// the collector, the frame loop's state and the asset lookup by name.
// The runner installs the table while the process starts, so that every
// program linked with the runtime has it before any value code runs; until
// then, and for every entry installed as null, a default stands in that does
// nothing and fails the way its routine fails.
// The common path of a value operation does not go through the table: a
// member is found by its slot id in the object itself.
#include <cstdint>

#include "Files/Instance/ZZObjectBase.h"

struct RValue;

struct ValueRoutines {
    // The slot id of a name, -1 when it has none.
    int32_t (*findSlotId)(const char* name);
    // The slot id of a name, added when unknown (a built-in name gives its
    // index); -1 when it has none.
    int32_t (*findOrAddSlotId)(const char* name);
    // The index of a built-in variable, -1 when the name is none.
    int32_t (*findBuiltInVariable)(const char* name);
    // The instance slots of the variable chunk: the size structs and the
    // collector's root container are made with.
    uint32_t (*instanceSlotCount)();

    // What an ordinary object answers property requests with.
    GetOwnPropertyHook getOwnProperty;
    DeletePropertyHook deleteProperty;
    DefineOwnPropertyHook defineOwnProperty;
    // The named property of an object, the first found along its prototypes
    // (unset when none).
    void (*getProperty)(ZZObjectBase* object, RValue* out, const char* name);
    // An object's primitive number; 0 when it converted.
    int (*toNumber)(RValue* out, const RValue* value, bool preferInt64);
    bool (*isCallable)(const RValue* value);
    // Calls a method value with the object as self; 0 when it ran.
    int (*callMethod)(ZZObjectBase* object, RValue* result, const RValue* method, int argc, RValue* args);
    // A new "Property" object; null when none could be made.
    ZZObjectBase* (*createProperty)(ZZObjectBase* boundSelf, PropertyRoutine getter, PropertyRoutine setter);

    // Lets go of the global object, the prototypes and the handlers held
    // above the collector, once its root container is gone (GC_ReleaseAll).
    void (*releaseRoots)();
    // Whether the game runs: dispose handlers run only then. Read in place.
    const bool* gameRunning;
    // The frame rate the collector's thread paces its waits by.
    double (*framesPerSecond)();
    // The index of the first asset with the name (negative when none) and its AssetKind.
    int (*assetIndex)(const char* name, int* assetKind);
};

// The table in force. Value code calls through it; only ValueRoutines_Install changes it.
extern ValueRoutines g_ValueRoutines;
// Installs the table; an entry given as null takes its default.
void ValueRoutines_Install(const ValueRoutines& routines);
