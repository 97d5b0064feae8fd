// The placeholder allocator keeps no statistics and has no pools.
#include "Platform/MemoryManagerPending.h"

int64_t MemoryManager_GetTotalUsed() { return 0; }
void MemoryManager_EnablePools() {}
