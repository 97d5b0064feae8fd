// The game's options as the OPTN reader leaves them: the switch word and the
// named options that follow it, the values and the copied constants.
#include "Files/Option/Options.h"

#include "Files/IO/Linux/LoadSave.h"
#include "Platform/MemoryManager.h"

bool Option_ShowErrorDialog = true;
bool Option_Fullscreen = false;
bool Option_ShowCursor = true;
bool Option_AbortOnError = false;
bool Option_WholePixelCollisions = false;
bool Option_SandboxOff = false;
bool Option_ArrayCopyOnWrite = true;
uint32_t Option_WindowColour = 0xFF000000u;
uint64_t Option_Switches = 0;
int32_t Option_Values[4] = {};
const char* Option_Text = nullptr;
int Option_ConstantCount = 0;
char** Option_ConstantNames = nullptr;
char** Option_ConstantValues = nullptr;
int Option_VersionMajor = 0;
int Option_VersionMinor = 0;
int Option_VersionBuild = 0;
int Option_VersionRevision = 0;
uint32_t Option_DrawColour = 0xFFFFFFFFu;
bool Option_DrawColourGiven = false;
int SleepMargin = 10;
bool g_ScriptCallTrace = false;
bool g_ScriptCallsWatched = false;
namespace {
// Kept apart from the trace flag, so that switching one off can tell whether the other still needs
// calls watched.
bool s_scriptCallsProfiled = false;
}  // namespace
// Both setters recompute g_ScriptCallsWatched from the two requests: with the profiler on, turning
// the trace off leaves it true. A direct write to g_ScriptCallTrace would leave it stale.
void Options_SetScriptCallTrace(bool on) {
    g_ScriptCallTrace = on;
    g_ScriptCallsWatched = on || s_scriptCallsProfiled;
}
void Options_SetScriptCallsProfiled(bool on) {
    s_scriptCallsProfiled = on;
    g_ScriptCallsWatched = on || g_ScriptCallTrace;
}
bool g_Headless = false;
bool g_Wallpaper = false;
bool g_AudioDisabled = false;
bool g_NetworkDebug = false;

namespace {

// On by default: show cursor, switches 9 to 14, 16 and 18, copy on write.
constexpr uint64_t kDefaultSwitches = OptionBit(kOptionShowCursor) | OptionBit(9) | OptionBit(10) | OptionBit(11) |
                                      OptionBit(12) | OptionBit(13) | OptionBit(14) | OptionBit(16) |
                                      OptionBit(18) | OptionBit(kOptionCopyOnWrite);

} // namespace

// Frees the strings before the arrays that hold them. The reset count and pointers let it be
// called again, as Option_SetDefaults does on every run.
void Option_FreeConstants() {
    for (int i = 0; i < Option_ConstantCount; ++i) {
        MemoryManager::Free(Option_ConstantNames[i]);
        MemoryManager::Free(Option_ConstantValues[i]);
    }
    MemoryManager::Free(Option_ConstantNames);
    MemoryManager::Free(Option_ConstantValues);
    Option_ConstantNames = Option_ConstantValues = nullptr;
    Option_ConstantCount = 0;
}

// Changes the switch word alone; the named options follow at the next Option_ApplySwitches.
void Option_SetSwitch(int bit, bool on) {
    if (on) Option_Switches |= OptionBit(bit);
    else Option_Switches &= ~OptionBit(bit);
}

// The named options follow the switch word.
void Option_ApplySwitches() {
    // The switch word is the source, so a value written straight to a named option is overwritten
    // here.
    Option_Fullscreen = (Option_Switches & OptionBit(kOptionFullscreen)) != 0;
    Option_ShowCursor = (Option_Switches & OptionBit(kOptionShowCursor)) != 0;
    Option_AbortOnError = (Option_Switches & OptionBit(kOptionAbortOnError)) != 0;
    Option_WholePixelCollisions = (Option_Switches & OptionBit(kOptionWholePixel)) != 0;
    Option_SandboxOff = (Option_Switches & OptionBit(kOptionSandboxOff)) != 0;
    Option_ArrayCopyOnWrite = (Option_Switches & OptionBit(kOptionCopyOnWrite)) != 0;
    // The sense is inverted: switch 28 set turns the sandbox off. Calling this on every apply
    // keeps the file code in step with the switch.
    LoadSave_SetSandboxEnabled(!Option_SandboxOff);
}

void Option_SetDefaults() {
    // Written before Option_ApplySwitches, which derives the named options from it. Fullscreen,
    // abort on error, whole pixels and sandbox off aren't among the defaults and so become false.
    Option_Switches = kDefaultSwitches;
    Option_Values[0] = 100;
    Option_Values[1] = 0;
    Option_Values[2] = 0;
    Option_Values[3] = 255;
    Option_Text = nullptr;
    Option_ApplySwitches();
    Option_FreeConstants();
    // No switch bit stands behind this option, so it is set directly.
    Option_ShowErrorDialog = true;
}

bool Options_GetShowCursor() { return Option_ShowCursor; }

bool Option_AbortOnEveryError() { return Option_AbortOnError; }
