#pragma once
// The extension, platform-service and live-wallpaper services that the
// start-up, the loader, the VM's call instruction, the built-in registry and
// the window code call. The wallpaper stand-ins are in
// Extension_StandIns.cpp.
#include <cstdint>

struct RValue;
class CInstance;

// ---- Native extensions ----
// The first library of an options-file pre-graphics list ('|' between names)
// that the bundle holds is opened and the function called with the argument.
void Extension_RunPreGraphicsInit(const char* libraryList, const char* function, const char* argument);
// The id of the first extension function with that name (packages, files and
// functions in order; negative ids passed over), -1 when none.
int32_t Extension_FindFunctionId(const char* name);
// Declared argument count of the first function with that id that has a
// non-negative one (else the last negative one); -100 when no function has it.
int32_t Extension_GetFunctionArgCount(int32_t index);
// Calls the native function of an extension function id: false, with the
// result left as it was, when the id names none (an id outside the tables,
// a function of a script file or of the engine's own packages).
bool Extension_CallFunction(CInstance* self, CInstance* other, int32_t index, int32_t argc, RValue* args, RValue* result);
// The extensions' initialisation functions, at every game start: false when
// one is missing or its script failed (reported), which stops the start.
bool Extension_CallInitFunctions();
// The finalisation functions, at every game end (before a restart too).
bool Extension_CallFinalFunctions();

// ---- Native functions bound by scripts (external_define) ----
// Opens the library and binds the function; its index, or -1.
int32_t Extension_DefineExternal(const char* library, const char* function, int32_t callingConvention,
                                 int32_t argCount, const bool* argIsString, bool resultIsString);
// Calls a bound function; the result is the real 0 when none is called.
void Extension_CallDLLFunction(CInstance* self, CInstance* other, int32_t index, int32_t argc, RValue* args,
                               RValue* result);
// Closes the library and unbinds the functions that use it.
void Extension_FreeLibrary(const char* library);

// ---- Extension packages and their options ----
// The index of the package with exactly that name, -1 when none.
int32_t Extension_FindPackage(const char* name);
// The package's version string; undefined for an unknown index.
void Extension_GetVersion(int32_t package, RValue* result);
// The option's value (bool, real or string by its kind); undefined when the
// package or the option is not found.
void Extension_GetOptionValue(int32_t package, const char* option, RValue* result);
// A new struct of every option's value; undefined for an unknown index.
void Extension_GetOptions(int32_t package, RValue* result);
// The number of options as a real; undefined for an unknown index.
void Extension_GetOptionCount(int32_t package, RValue* result);
// A new array of the option names in order; undefined for an unknown index.
void Extension_GetOptionNames(int32_t package, RValue* result);

// ---- Platform services and the live-wallpaper link ----
// Set when the keyboard focus moves from the game window to another window:
// a pause is asked for, and PauseEvent_Update takes it up (OSServices.cpp).
extern bool FocusLost;
// Once a frame, after the input step: a pause asked for since the last
// frame makes this frame the paused one; the frame after it is not.
void PauseEvent_Update();
// True in the one frame a pause was registered for (os_is_paused).
bool PauseEvent_IsPaused();
// The platform's operating-system code (os_type): 6 on Linux.
double Platform_GetOSType();
// The platform unit's built-ins (OSServicesRegistration.cpp), and those
// of other platforms, which answer fixed values here
// (Files/Function/Function_Placeholders.cpp).
void OSServices_RegisterBuiltins();
void PlatformExtras_RegisterBuiltins();
// Nothing of the platform services outlives the game on this platform.
void OSServices_Shutdown();
// The live-wallpaper built-ins and variables (Files/Function/Function_Wallpaper.cpp),
// which only say the platform has no wallpaper.
void Wallpaper_RegisterBuiltins();
void Wallpaper_RegisterVariables();
// Opens the link to the wallpaper host (-wallpaper start-up), and services
// it once a frame (Files/Extension/LiveWallpaper.cpp).
void Wallpaper_Connect();
void Wallpaper_Process();
