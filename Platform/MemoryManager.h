#pragma once
// The allocator behind every allocation of the runner: requests of up to 512
// bytes and of exactly 16384 bytes come from fixed-size cell pools, every other
// request is a guarded block of the system allocator. Allocation never throws;
// a failure prints the memory report and gives null. Usable before main: until
// Init runs every request is a large block.
#include <cstddef>
#include <cstdint>

class CBucketBase;

// Receives each non-zero figure of the memory report ("totalUsed", "free",
// "peakUsage").
typedef void (*MemoryReportCallback)(void* context, const char* key, int64_t value);

class MemoryManager {
public:
    // Tagged entry points; file and line name the caller and are not stored.
    static void* Alloc(uint64_t size, const char* file, int line, bool clear);
    static void* AllocAligned(uint64_t size, int alignment, const char* file, int line);
    static void* ReAlloc(void* block, uint64_t size, const char* file, int line);
    static void* ReAllocInPlace(void** slot, uint64_t size, const char* file, int line);
    // Null is ignored; a pointer the manager does not own goes to the system
    // allocator. A release takes no lock of its own, so skipLock (set by
    // resizes) changes nothing.
    static void Free(void* block, bool skipLock = false);
    // True for large blocks and moved aligned blocks; false for pool cells,
    // null and memory the manager does not own.
    static bool IsAllocated(void* p);
    static void Init();

    // Pool cell or large block without the failure report.
    static void* AllocRaw(uint64_t size, bool clear);
    // Null for sizes no pool serves and while the pools are off.
    static void* AllocFromPool(uint64_t size, bool clear);
    // False when the registry cannot grow; the page must then not be used.
    static bool RegisterPage(void* start, void* last);
    static CBucketBase* FindPageOwner(const void* address);
    static uint32_t GetPoolCellSize(const void* address);
    static bool FreeToPool(void* cell);
    static void DumpMemory(MemoryReportCallback callback, void* context, bool quiet);
    // The memory report and the failure message for a request of size bytes.
    static void ReportAllocationFailure(uint64_t size);
};

// The largest block the manager hands out: 2^31 - 1 bytes (a large block
// records its size in 31 bits), which tests lower to make a request fail as
// one the system cannot serve does, without gigabytes.
extern uint64_t g_MemoryLargeBlockLimit;

// The failure message for a request of size bytes.
constexpr int kAllocationFailureTextBytes = 1024;
void MemoryManager_FailureText(uint64_t size, char (&text)[kAllocationFailureTextBytes]);
// A failure on the main thread whose report would have raised a script
// exception out of the manager, which never throws: the report is printed,
// and the size of the request waits here (0: none) until the runtime raises
// it where an exception may pass. A later such failure replaces it.
extern uint64_t g_MemoryUnraisedFailure;
// Gives the waiting size and forgets it.
uint64_t MemoryManager_TakeUnraisedFailure();
// Whether this thread is inside the report of a failed allocation (the
// error hook is being handed its text).
bool MemoryManager_IsReportingFailure();

// Malloc-style entry points for libraries that take an allocator.
void* MemoryManager_Malloc(size_t size);
void* MemoryManager_Calloc(size_t count, size_t size);
void* MemoryManager_Realloc(void* p, size_t size);
char* MemoryManager_StrDup(const char* text);
void MemoryManager_FreeCallback(void* p);

// Bytes on the free lists of the eight pools.
int64_t MemoryManager_GetPoolFreeBytes();
// The cells of one of the eight pools: handed out (those in threads' caches
// included) and free; its pages, and those whose memory is given back.
struct MemoryPoolFigures {
    uint32_t cellSize;
    int64_t cellsInUse;
    int64_t cellsFree;
    int64_t pages;
    int64_t pagesGivenBack;
};
constexpr int kMemoryPoolCount = 8;
void MemoryManager_GetPoolFigures(MemoryPoolFigures (&out)[kMemoryPoolCount]);
// Bytes of the pools' pages whose memory is given back to the system.
int64_t MemoryManager_GetPoolGivenBackBytes();
// Gives back the memory of pool pages that stayed wholly free for a while
// (clock counts frames), a few megabytes a call at most.
void MemoryManager_TrimPools(uint32_t clock);
// Verifies every pool's free list; a damaged one stops the process.
void MemoryManager_CheckAllFreeLists(const char* tag);
void MemoryManager_FlagCorruption(int pageBytes, int cellSize);
// Switches the pools on once more while the runner initialises (as Init does).
void MemoryManager_EnablePools();
void MemoryManager_MainLoopHook();
// Runs once a frame, after the collector's step: counts the frame and gives
// back the pool pages that stayed empty.
void MemoryManager_FrameHook();
