// The system allocator's heap figures with the pools' free cells moved from
// "used" to "free". The member-cell pool of script objects is not counted yet.
#include "Platform/MemoryFigures.h"
#include "Platform/MemoryManager.h"
#include "Platform/MemoryStats.h"
#include <malloc.h>

void Debug_GetMemoryFigures(int64_t* used, int64_t* free, int64_t* peak) {
    struct mallinfo2 info = mallinfo2();
    int64_t poolFree = MemoryManager_GetPoolFreeBytes();
    // Pool pages whose memory went back to the system still count as
    // blocks of the system allocator.
    *used = int64_t(info.hblkhd + info.uordblks) - poolFree - MemoryManager_GetPoolGivenBackBytes();
    *free = int64_t(info.fordblks) + poolFree;
    MemoryManager_RaisePeak(*used);
    *peak = MemoryManager_GetStats().peakUsage;
}
