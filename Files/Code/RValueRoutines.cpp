#include "Files/Code/RValueRoutines.h"

namespace {

int32_t NoSlotId(const char*) { return -1; }
uint32_t NoSlots() { return 0; }
// Sets out even though there is nothing to find, so the caller's result is not left uninitialised.
void NoProperty(ZZObjectBase*, RValue* out, const char*) { RValue_InitUnset(out); }
// Leaves out as it was: the caller has to look at the -1 before it reads a number.
int NotConverted(RValue*, const RValue*, bool) { return -1; }
bool NotCallable(const RValue*) { return false; }
int NotCalled(ZZObjectBase*, RValue*, const RValue*, int, RValue*) { return -1; }
ZZObjectBase* NoPropertyObject(ZZObjectBase*, PropertyRoutine, PropertyRoutine) { return nullptr; }
void NoRoots() {}
// Needs static lifetime, because the table holds its address and readers follow that pointer
// later.
constinit const bool s_notRunning = false;
// The frame loop's own rate when it has neither a target nor a last frame.
double DefaultFramesPerSecond() { return 30.0; }
int NoAsset(const char*, int*) { return -1; }

constexpr ValueRoutines DEFAULTS = {
    .findSlotId = NoSlotId,
    .findOrAddSlotId = NoSlotId,
    .findBuiltInVariable = NoSlotId,
    .instanceSlotCount = NoSlots,
    // An object without them answers as its prototypes do.
    .getOwnProperty = nullptr,
    .deleteProperty = nullptr,
    .defineOwnProperty = nullptr,
    .getProperty = NoProperty,
    .toNumber = NotConverted,
    .isCallable = NotCallable,
    .callMethod = NotCalled,
    .createProperty = NoPropertyObject,
    .releaseRoots = NoRoots,
    .gameRunning = &s_notRunning,
    .framesPerSecond = DefaultFramesPerSecond,
    .assetIndex = NoAsset,
};

// Serves the function pointers and the data pointer gameRunning alike.
template <typename T>
T Or(T installed, T fallback) {
    return installed != nullptr ? installed : fallback;
}

}  // namespace

// Constant-initialised, so that an installation made while other units are
// still being initialised is kept, and a call made before it finds a default.
constinit ValueRoutines g_ValueRoutines = DEFAULTS;

// Nothing of an earlier installation survives: a null toNumber brings back NotConverted even if a
// routine was there before. A new member of ValueRoutines needs a line here too, else it is null
// after the first installation.
void ValueRoutines_Install(const ValueRoutines& routines) {
    g_ValueRoutines = {
        .findSlotId = Or(routines.findSlotId, DEFAULTS.findSlotId),
        .findOrAddSlotId = Or(routines.findOrAddSlotId, DEFAULTS.findOrAddSlotId),
        .findBuiltInVariable = Or(routines.findBuiltInVariable, DEFAULTS.findBuiltInVariable),
        .instanceSlotCount = Or(routines.instanceSlotCount, DEFAULTS.instanceSlotCount),
        .getOwnProperty = routines.getOwnProperty,
        .deleteProperty = routines.deleteProperty,
        .defineOwnProperty = routines.defineOwnProperty,
        .getProperty = Or(routines.getProperty, DEFAULTS.getProperty),
        .toNumber = Or(routines.toNumber, DEFAULTS.toNumber),
        .isCallable = Or(routines.isCallable, DEFAULTS.isCallable),
        .callMethod = Or(routines.callMethod, DEFAULTS.callMethod),
        .createProperty = Or(routines.createProperty, DEFAULTS.createProperty),
        .releaseRoots = Or(routines.releaseRoots, DEFAULTS.releaseRoots),
        .gameRunning = Or(routines.gameRunning, DEFAULTS.gameRunning),
        .framesPerSecond = Or(routines.framesPerSecond, DEFAULTS.framesPerSecond),
        .assetIndex = Or(routines.assetIndex, DEFAULTS.assetIndex),
    };
}
