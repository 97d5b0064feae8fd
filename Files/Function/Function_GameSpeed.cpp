// The game speed that paces the frame loop, and read access to the options
// each extension package declares in the game file.
#include "Files/Function/MiscRegistration.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Extension/Extension.h"
#include "Files/Run/Run.h"

namespace {

constexpr int32_t SPEED_UNIT_FPS = 0;
constexpr int32_t SPEED_UNIT_MICROSECONDS = 1;
constexpr double MICROSECONDS_PER_SECOND = 1000000.0;

// A speed of 0 removes the target whatever the unit; an unknown unit
// changes nothing.
void F_GameSetSpeed(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    double speed = Arg_GetReal(args, 0);
    int32_t unit = Arg_GetInt32(args, 1);
    if (speed < 0) {
        RuntimeError_Report("game_set_speed() - game time can't run backwards");
        return;
    }
    double fps;
    if (speed == 0) fps = 0;
    else if (unit == SPEED_UNIT_MICROSECONDS) fps = MICROSECONDS_PER_SECOND / speed;
    else if (unit == SPEED_UNIT_FPS) fps = speed;
    else return;
    FrameTimer::SetFPS(fps);
}

// Any unit other than 0 reads as microseconds per frame.
void F_GameGetSpeed(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t unit = argc > 0 ? Arg_GetInt32(args, 0) : SPEED_UNIT_FPS;
    double fps = FrameTimer::TargetFPS();
    if (fps <= 0) {
        RValue_InitReal(&result, 0);
        return;
    }
    RValue_InitReal(&result, unit == SPEED_UNIT_FPS ? fps : MICROSECONDS_PER_SECOND / fps);
}

// ---- Extension options: a missing package or option is not an error ----

int32_t PackageArg(RValue* args) { return Extension_FindPackage(Arg_GetString(args, 0)); }

void F_ExtensionExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1, 1, "extension_exists() - requires one argument to be passed in")) return;
    RValue_InitReal(&result, PackageArg(args) >= 0 ? 1 : 0);
}

void F_ExtensionGetVersion(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1, 1, "extension_get_version() - requires one argument to be passed in")) return;
    int32_t package = PackageArg(args);
    if (package >= 0) Extension_GetVersion(package, &result);
}

void F_ExtensionGetOptionValue(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2, 2, "extension_get_option_value() - requires two arguments to be passed in")) return;
    int32_t package = PackageArg(args);
    if (package >= 0) Extension_GetOptionValue(package, Arg_GetString(args, 1), &result);
}

void F_ExtensionGetOptions(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1, 1, "extension_get_options() - requires one argument to be passed in")) return;
    int32_t package = PackageArg(args);
    if (package >= 0) Extension_GetOptions(package, &result);
}

void F_ExtensionGetOptionCount(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1, 1, "extension_get_option_count() - requires one argument to be passed in")) return;
    int32_t package = PackageArg(args);
    if (package >= 0) Extension_GetOptionCount(package, &result);
}

void F_ExtensionGetOptionNames(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1, 1, "extension_get_option_names() - requires one argument to be passed in")) return;
    int32_t package = PackageArg(args);
    if (package >= 0) Extension_GetOptionNames(package, &result);
}

constexpr BuiltinTableEntry GAME_SPEED_BUILTINS[] = {
    {"game_set_speed", F_GameSetSpeed, 2},
    {"game_get_speed", F_GameGetSpeed, 2},
    {"extension_exists", F_ExtensionExists, 1},
    {"extension_get_version", F_ExtensionGetVersion, 1},
    {"extension_get_options", F_ExtensionGetOptions, 1},
    {"extension_get_option_count", F_ExtensionGetOptionCount, 1},
    {"extension_get_option_names", F_ExtensionGetOptionNames, 1},
    {"extension_get_option_value", F_ExtensionGetOptionValue, 2},
};

} // namespace

void GameSpeed_RegisterBuiltins() { Builtin_RegisterTable(GAME_SPEED_BUILTINS); }
