// The game speed that paces the frame loop, and read access to the options
// each extension package declares in the game file.
#include "Files/Function/MiscRegistration.h"

#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Extension/Extension.h"
#include "Files/Run/Run.h"

namespace {

// Speed calls convert between a script's unit and the frames per second that FrameTimer holds, so
// no speed is stored here. Extension queries first turn a package name into an index and then ask
// the extension module to fill the result; a negative index means not found and leaves the result
// untouched. Native code reaches the same lookups through the ByName functions, which wrap C
// strings as script values and return text copied to per-frame scratch memory.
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
    // Zero is tested first, which also keeps it out of the division. A speed of 20000 with unit 1
    // becomes 50 frames per second; 60 with unit 0 stays 60; 60 with unit 2 returns without
    // reaching the timer.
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
    // No target reads as 0 in both units, and this keeps the division below away from zero. With a
    // target of 50, unit 1 gives 20000.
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
    // For an unknown package the result keeps whatever the caller put there; the other option
    // getters follow the same rule.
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

// Names handed in by native code, held as string values for the lookups.
struct NameValues {
    // Laid out like a script argument array, so Arg_GetString can read the extension name at index
    // 0 and the option name at index 1.
    RValue values[2];
    NameValues(const char* extension, const char* option) {
        // Gives the flags a known value before RValue_InitString receives the objects.
        values[0].flags = 0;
        values[1].flags = 0;
        // A null name becomes an empty string, so the lookup still gets a string value.
        RValue_InitString(&values[0], extension != nullptr ? extension : "");
        RValue_InitString(&values[1], option != nullptr ? option : "");
    }
    ~NameValues() {
        RValue_Free(&values[0]);
        RValue_Free(&values[1]);
    }
    // Each object frees its two values on destruction, so a copy could release the same strings
    // twice.
    NameValues(const NameValues&) = delete;
    NameValues& operator=(const NameValues&) = delete;
};

// A copy in the per-frame scratch area, valid until the next frame.
const char* ScratchCopy(const char* text) {
    // Counts the terminator: "abc" takes 4 bytes. The text must not be null, as strlen reads it.
    size_t length = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(Nursery_Alloc(length));
    // If the scratch area gives no memory, callers get an empty literal and never a null pointer.
    if (copy == nullptr) return "";
    std::memcpy(copy, text, length);
    return copy;
}

// Takes over the value and frees it, so callers must not free it again. The copy comes first
// because the text may belong to the value being freed.
const char* TextOf(RValue* value) {
    const char* text = ScratchCopy(Arg_GetString(value, 0));
    RValue_Free(value);
    return text;
}

} // namespace

// Writes nothing when the package is not found, so callers initialise the result beforehand.
void Extension_GetOptionValueByName(RValue* result, const char* extension, const char* option) {
    NameValues names(extension, option);
    int32_t package = Extension_FindPackage(Arg_GetString(names.values, 0));
    if (package >= 0) Extension_GetOptionValue(package, Arg_GetString(names.values, 1), result);
}

// The returned pointer lasts only for the current frame; a caller that needs the text longer must
// copy it.
const char* Extension_GetOptionTextByName(const char* extension, const char* option) {
    RValue value;
    RValue_InitUndefined(&value);
    Extension_GetOptionValueByName(&value, extension, option);
    return TextOf(&value);
}

// Real and bool options give their number; a string option, or none, gives 0.
double Extension_GetOptionRealByName(const char* extension, const char* option) {
    RValue value;
    RValue_InitUndefined(&value);
    Extension_GetOptionValueByName(&value, extension, option);
    // A value still undefined after a failed lookup is neither number nor bool and gives 0. The
    // number is read out before the value is freed.
    double number = RValue_IsNumber(&value) || RValue_Kind(&value) == KIND_BOOL ? value.real : 0.0;
    RValue_Free(&value);
    return number;
}

const char* Extension_GetVersionTextByName(const char* extension) {
    // Only the extension name is used here; the null option just fills the second slot.
    NameValues names(extension, nullptr);
    RValue value;
    RValue_InitUndefined(&value);
    int32_t package = Extension_FindPackage(Arg_GetString(names.values, 0));
    if (package >= 0) Extension_GetVersion(package, &value);
    return TextOf(&value);
}

void GameSpeed_RegisterBuiltins() { Builtin_RegisterTable(GAME_SPEED_BUILTINS); }
