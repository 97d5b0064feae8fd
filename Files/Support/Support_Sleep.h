#pragma once
#include <cstdint>

// Waits through the clock layer; precise waits spin out the last millisecond.
void Support_Sleep(uint64_t microseconds, bool precise);
// Data copied between buffers and vertex buffers is never byte-swapped here.
bool NeedsVertexByteSwap();
