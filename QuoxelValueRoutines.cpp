// Installs the routines through which values, objects and the collector
// reach the runtime, the sequences, the frame loop and the asset tables.
// Installed while the process starts, from a unit of the runtime library
// every program links whole: the runner, its tests, fuzzers and benches all
// have the table before any value code runs, without a start-up step of
// their own.
#include "Files/Code/Code_Method.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/JSConvert.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/NativeClass.h"
#include "Files/Code/PropertyObject.h"
#include "Files/Code/RValueRoutines.h"
#include "Files/Code/StructInit.h"
#include "Files/Function/AssetLookup.h"
#include "Files/Run/Run.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"

namespace {

// The global object and every prototype and handler kept across a pass: the
// root container that held them is gone.
void ReleaseRoots() {
    if (GlobalObject) GC_ForgetObject(GlobalObject);
    GlobalObject = nullptr;
    JS_ResetObjectPrototype();
    JS_ResetInstancePrototype();
    Method_ResetPrototype();
    Struct_ResetPrototype();
    NativeClass_ResetPrototypes();
    // The game's handler is held only by the container: kept, the next pass
    // would call or unregister a freed method.
    JS_ResetUnhandledHandler();
    g_JSFunctionPrototype = nullptr;
}

constexpr ValueRoutines ROUTINES = {
    .findSlotId = Variable_FindSlotId,
    .findOrAddSlotId = Variable_FindOrAddSlotId,
    .findBuiltInVariable = Variable_BuiltIn_Find,
    .instanceSlotCount = Variable_InstanceSlotCount,
    .getOwnProperty = JS_Object_GetOwnProperty,
    .deleteProperty = JS_Object_Delete,
    .defineOwnProperty = JS_Object_DefineOwnProperty,
    .getProperty = JS_GetProperty,
    .toNumber = JS_ToNumber,
    .isCallable = JS_IsCallable,
    .callMethod = Method_Call,
    .createProperty = Property_Create,
    .releaseRoots = ReleaseRoots,
    .gameRunning = &GameRunning,
    .framesPerSecond = FrameTimer::GetFPS,
    .assetIndex = Asset_GetIndex,
};

[[maybe_unused]] const bool g_valueRoutinesInstalled = (ValueRoutines_Install(ROUTINES), true);

}  // namespace
