#pragma once
// Least of the neighbouring services the object model calls until their
// owners land them: the shared "[[Method]]" prototype and the `method`
// built-in of the core library, and the script table.
class ZZObjectBase;

// The prototype of every method object, null until the core library makes it.
ZZObjectBase* Method_GetPrototype();
#include <cstdint>
struct RValue;
// The method value of a function id (the core library's `method` built-in
// with an undefined self); false when the id names no function.
bool Method_FromFunctionId(RValue* out, int32_t id);
// Whether a function id of 100000 and above names an existing script.
bool Script_Exists(int32_t functionId);
// The name of the script a function id of 100000 and above names, or null.
const char* Script_NameOf(int32_t functionId);
// Links the running code's statics object to the statics of the script with
// that index ("@@CopyStatic@@").
void Code_LinkStatics(int32_t scriptIndex);
class CScript;
const char* CScript_GetName(CScript* script);
