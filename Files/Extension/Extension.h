#pragma once
// The extension, platform-service and live-wallpaper services that the
// start-up, the loader, the VM's call instruction, the built-in registry and
// the window code call. Their stand-in bodies are in Extension_StandIns.cpp
// until extensions land.
#include <cstdint>

struct RValue;
class CInstance;

// ---- Native extensions ----
// Loads the libraries of an options-file pre-graphics key and calls the function.
void Extension_RunPreGraphicsInit(const char* libraryList, const char* function, const char* argument);
// Index of the extension function with that name, -1 when none.
int32_t Extension_FindFunctionId(const char* name);
// Declared argument count of an extension function by index.
int32_t Extension_GetFunctionArgCount(int32_t index);
// Calls an extension function by index; the result is left as it was when none runs.
void Extension_CallFunction(CInstance* self, CInstance* other, int32_t index, int32_t argc, RValue* args, RValue* result);

// ---- Platform services and the live-wallpaper link ----
// Set when the keyboard focus moves from the game window to another window.
extern bool FocusLost;
void OSServices_RegisterBuiltins();
void OSServices_Shutdown();
void PlatformExtras_RegisterBuiltins();
void Wallpaper_RegisterBuiltins();
void Wallpaper_Connect();
