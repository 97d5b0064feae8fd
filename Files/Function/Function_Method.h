#pragma once
// Method values: making them from a function (an id or a method value),
// taking them apart (the function id and the bound self) and calling them
// with the items of an array as arguments.
#include <cstdint>

struct RValue;
class CInstance;
class CScriptRef;

// The function id of what the method runs: 100000 + a script index, a
// built-in's table index, or -1 when it runs nothing of either table.
int32_t Method_GetIndex(CScriptRef* method);

void F_Method(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_MethodGetIndex(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_MethodGetSelf(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_MethodCall(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
