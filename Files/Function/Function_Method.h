#pragma once
// Method values: making them from a function (an id or a method value),
// taking them apart (the function id and the bound self) and calling them
// with the items of an array as arguments.
#include <cstdint>

#include "Files/Code/Code_Method.h"

struct RValue;
class CInstance;
class CScriptRef;

void F_Method(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_MethodGetIndex(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_MethodGetSelf(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_MethodCall(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
