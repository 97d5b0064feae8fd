#include "Files/Support/Support_Sleep.h"
#include "Files/Support/Linux/Timing.h"

void Support_Sleep(uint64_t microseconds, bool precise) {
    // The clock layer takes a signed count and caps long waits itself.
    Timing_Sleep(microseconds > INT64_MAX ? INT64_MAX : static_cast<int64_t>(microseconds), precise);
}

bool NeedsVertexByteSwap() { return false; }
