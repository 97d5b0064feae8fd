#pragma once
// The game's options: the OPTN chunk of the game file (switches, values and
// named constants) and the options file "options.ini" beside the game.
#include <cstdint>

class IniFile;

// ---- Options of the OPTN chunk (reset by Option_SetDefaults) ----

extern bool Option_ShowErrorDialog;        // runtime errors shown in the error dialog
extern bool Option_Fullscreen;             // kept; off under -inawindow
extern bool Option_ShowCursor;             // off: the game shows no mouse cursor
extern bool Option_AbortOnError;           // every runtime error is fatal
extern bool Option_WholePixelCollisions;   // bounding boxes snapped to whole pixels
extern bool Option_SandboxOff;             // file names used unchanged
extern bool Option_ArrayCopyOnWrite;       // arrays written through a foreign reference are copied
extern uint32_t Option_WindowColour;       // top byte forced to 0xFF; not reset by the defaults
// Every switch, named by its bit in the chunk's new layout (kept ones too).
extern uint64_t Option_Switches;
// The switch bits with an effect or a default of on.
constexpr int kOptionFullscreen = 0;
constexpr int kOptionShowCursor = 4;
constexpr int kOptionAbortOnError = 21;
constexpr int kOptionSwitch23 = 23;
constexpr int kOptionSwitch24 = 24;
constexpr int kOptionSwitch25 = 25;
constexpr int kOptionWholePixel = 27;
constexpr int kOptionSandboxOff = 28;
constexpr int kOptionCopyOnWrite = 29;
constexpr uint64_t OptionBit(int bit) { return 1ull << bit; }
extern int32_t Option_Values[4];           // values 1 to 4 (kept)
extern const char* Option_Text;            // the text reference (kept), or null

// Constants other than the ones the runner interprets, copied.
extern int Option_ConstantCount;
extern char** Option_ConstantNames;
extern char** Option_ConstantValues;
// The game's version from its "@@Version..." constants.
extern int Option_VersionMajor;
extern int Option_VersionMinor;
extern int Option_VersionBuild;
extern int Option_VersionRevision;
// "@@DrawColour": the colour drawing starts with. Given tells whether the
// last chunk read named one; the loader hands it to the renderer then.
extern uint32_t Option_DrawColour;
extern bool Option_DrawColourGiven;

// Milliseconds the frame wait leaves unslept: -sleepmargin, or the
// "@@SleepMargin" constant. Not reset by the defaults.
extern int SleepMargin;

// ---- Command-line switches the runtime reads (kept from pass to pass unless set again) ----

// -trace, or "Trace" of the options file: every script call is logged.
// Set through Options_SetScriptCallTrace.
extern bool g_ScriptCallTrace;
// Whether script calls take the VM's general way, where they are traced
// and profiled: while tracing is on or the profiler captures a frame. The
// VM's direct calls test this one flag.
extern bool g_ScriptCallsWatched;
void Options_SetScriptCallTrace(bool on);
// Whether the profiler captures the frame (kept with the trace in
// g_ScriptCallsWatched).
void Options_SetScriptCallsProfiled(bool on);
// -headless: no error dialog and no garbage collection.
extern bool g_Headless;
// -wallpaper: the game runs as a wallpaper: it connects to the wallpaper
// host, offers no recording devices and keeps the sandbox on.
extern bool g_Wallpaper;
// -noaudio: the audio wrappers leave the audio engine alone. Unlike the
// others, every parse clears it first.
extern bool g_AudioDisabled;
// -ext: calls of plain native extension functions return 0 without running
// them (functions of the built-in signature still run). Every parse clears it.
extern bool g_ExtensionCallsDisabled;
// -networkdebug: every network packet sent and received is dumped in hex.
extern bool g_NetworkDebug;

// ---- Values of "options.ini" (section "Linux") ----

extern char* Options_DisplayName;          // "DisplayName", or null
// Allowed orientations: landscape, portrait, landscape flipped, portrait flipped.
extern bool Options_Orientations[4];
extern char* Options_DebugIP;              // "debugIP" host, or null
extern int Options_DebugPort;              // its port (0 until one is given)
// "Debug" and "Trace" were set in the file last read; the loader turns the
// overlay and script-call tracing on from them.
extern bool Options_Debug;
extern bool Options_Trace;

// Loads the libraries of one pre-graphics key and calls the named function.
using PreGraphicsInitRunner = void (*)(const char* libraryList, const char* function, const char* argument);

// Every option to its default; empties the constant table; turns the error
// dialog on. Run before the main pass reads any chunk.
void Option_SetDefaults();
// The OPTN reader's writes: one switch bit; the named options from the
// switch word; the constant table emptied.
void Option_SetSwitch(int bit, bool on);
void Option_ApplySwitches();
void Option_FreeConstants();
// Applies "options.ini" (null: there is none). The libraries named by its
// pre-graphics keys are handed to runPreGraphicsInit, in section order, only
// when the file came from the bundle.
void ReadOptionsIni(IniFile* ini, bool fromBundle, PreGraphicsInitRunner runPreGraphicsInit);
// The platform's keys, which ReadOptionsIni reads first: "DisplayName" of
// section "Linux", then the pre-graphics libraries of every section (run only
// for a file from the bundle). Nothing without a file.
void Options_ReadLinuxKeys(IniFile* ini, bool fromBundle, PreGraphicsInitRunner runPreGraphicsInit);

const char* Options_GetDisplayName();
bool Option_AbortOnEveryError();
bool Options_GetShowCursor();
