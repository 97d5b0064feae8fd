#pragma once
// Extension-function lookups by name, until the extension table lands.
#include <cstdint>

// Index of the extension function with that name, -1 when none.
int32_t Extension_FindFunctionId(const char* name);
// Declared argument count of an extension function by index.
int32_t Extension_GetFunctionArgCount(int32_t index);
