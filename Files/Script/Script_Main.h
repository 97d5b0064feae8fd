#pragma once
// The script table: loading the SCPT chunk, compiling every script and
// running the global-script list when the game is prepared, the lookups by
// name, index and code index, and calling a function by id from native code.
#include <cstdint>
#include <vector>

#include "Files/Script/Script_Class.h"

struct RValue;
class CInstance;

void Script_Init();
bool Script_LoadChunk(uint8_t* data, uint32_t size, uint8_t* image);
bool Script_Prepare();
// The code unit name of the global script that game preparation is running,
// or null while none runs.
const char* Script_RunningGlobalName();
void Script_Free();
void Script_FreeAll();

int32_t Script_FindIndex(const char* name);
CScript* Script_Get(int32_t index);
int32_t Script_Count();
bool Script_IsValid(int32_t id);
const char* Script_GetDisplayName(int32_t id);
int32_t Script_FindIdByName(const char* name);
void Script_ListIds(std::vector<int32_t>& ids);
CScript* Script_FindByCodeIndex(int32_t codeIndex);
CScript* Script_FindByRoutine(void* routine);

// Whether a function id of 100000 and above names an existing script.
bool Script_Exists(int32_t functionId);
// The name of the script a function id of 100000 and above names, or null.
const char* Script_NameOf(int32_t functionId);
const char* CScript_GetName(CScript* script);
// Calls a built-in or a script by function id; true when something was called.
bool Script_Run(int32_t id, CInstance* self, CInstance* other, int32_t argc, RValue* result, RValue* args);
// A script value that native code keeps and runs (a camera or layer script):
// a method object, or a number or script reference naming a script by its
// index or its function id. The function id a value other than -1 names a
// script by; false for -1, methods and kinds that name no script.
bool Script_ValueFunctionId(const RValue& value, int32_t* id);
// Runs a script value as self and other with the arguments, into result
// (which the caller releases): a method is called (a bound self wins), a
// script runs only when there is a self to run it as. False when the value
// names nothing to run.
bool Script_RunValue(const RValue& value, CInstance* self, CInstance* other, int32_t argc, RValue* args,
                     RValue* result);
// The statics object of a script function id (null below 100000).
ZZObjectBase* Script_GetStaticsObject(int32_t id);
