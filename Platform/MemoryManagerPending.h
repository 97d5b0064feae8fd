#pragma once
// Temporary stand-ins for the memory manager figures the start-up uses; the
// pooled memory manager replaces them.
#include <cstdint>

// Bytes in use in large blocks (the statistics' totalUsed).
int64_t MemoryManager_GetTotalUsed();
// Switches the cell pools on (the start-up does so once more in InitRunner).
void MemoryManager_EnablePools();
