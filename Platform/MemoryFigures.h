#pragma once
// The heap figures of the memory report and of the debugger's memory view.
#include <cstdint>

// Bytes in use (pool cells that are free count as free), free, and the peak
// of the bytes in use, which this call raises when it is passed.
void Debug_GetMemoryFigures(int64_t* used, int64_t* free, int64_t* peak);
