#pragma once
// Least of the native extensions that the call instruction needs until they
// land: calling an extension function by index. No extension is loaded yet,
// so a call leaves the result undefined.
#include <cstdint>

struct RValue;
class CInstance;

void Extension_CallFunction(CInstance* self, CInstance* other, int32_t index, int32_t argc, RValue* args, RValue* result);
