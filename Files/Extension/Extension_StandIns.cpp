// Stand-ins until extensions land: no extension is loaded, so no function is
// found or bound, a call leaves its result undefined (a bound-function call
// gives 0) and no package exists; there are no wallpaper built-ins and no
// wallpaper host. Delete each line here as its
// service becomes real.
#include "Files/Extension/Extension.h"

#include "Files/Code/RValue.h"

void Extension_RunPreGraphicsInit(const char*, const char*, const char*) {}
int32_t Extension_FindFunctionId(const char*) { return -1; }
int32_t Extension_GetFunctionArgCount(int32_t) { return -1; }
void Extension_CallFunction(CInstance*, CInstance*, int32_t, int32_t, RValue*, RValue*) {}
int32_t Extension_DefineExternal(const char*, const char*, int32_t, int32_t, const bool*, bool) { return -1; }
void Extension_CallDLLFunction(CInstance*, CInstance*, int32_t, int32_t, RValue*, RValue* result) {
    RValue_Free(result);
    RValue_InitReal(result, 0.0);
}
void Extension_FreeLibrary(const char*) {}
int32_t Extension_FindPackage(const char*) { return -1; }
void Extension_GetVersion(int32_t, RValue*) {}
void Extension_GetOptionValue(int32_t, const char*, RValue*) {}
void Extension_GetOptions(int32_t, RValue*) {}
void Extension_GetOptionCount(int32_t, RValue*) {}
void Extension_GetOptionNames(int32_t, RValue*) {}

void Wallpaper_RegisterBuiltins() {}
void Wallpaper_Connect() {}
