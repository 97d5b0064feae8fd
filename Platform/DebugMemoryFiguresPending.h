#pragma once
// Memory figures of the debugger's support code, until that code exists.
#include <cstdint>

void Debug_GetMemoryFigures(int64_t* used, int64_t* free, int64_t* peak);
