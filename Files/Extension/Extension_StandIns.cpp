// Stand-ins until extensions land: no extension is loaded, so no function is
// found and a call leaves its result undefined; there are no platform-service
// or wallpaper built-ins and no wallpaper host. Delete each line here as its
// service becomes real.
#include "Files/Extension/Extension.h"

void Extension_RunPreGraphicsInit(const char*, const char*, const char*) {}
int32_t Extension_FindFunctionId(const char*) { return -1; }
int32_t Extension_GetFunctionArgCount(int32_t) { return -1; }
void Extension_CallFunction(CInstance*, CInstance*, int32_t, int32_t, RValue*, RValue*) {}

bool FocusLost = false;
void OSServices_RegisterBuiltins() {}
void OSServices_Shutdown() {}
void PlatformExtras_RegisterBuiltins() {}
void Wallpaper_RegisterBuiltins() {}
void Wallpaper_Connect() {}
