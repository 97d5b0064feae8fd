#pragma once
// The allocator behind every allocation of the runner.
#include <cstddef>
#include <cstdint>

class MemoryManager {
public:
    static void* Alloc(uint64_t size, const char* file, int line, bool clear);
    static void* AllocAligned(uint64_t size, int alignment, const char* file, int line);
    static void* ReAlloc(void* block, uint64_t size, const char* file, int line);
    static void* ReAllocInPlace(void** slot, uint64_t size, const char* file, int line);
    static void Free(void* block, bool skipLock = false);
    static bool IsAllocated(void* p);
    static void Init();
};

void* MemoryManager_Malloc(size_t size);
void* MemoryManager_Calloc(size_t count, size_t size);
void* MemoryManager_Realloc(void* p, size_t size);
char* MemoryManager_StrDup(const char* text);
void MemoryManager_FreeCallback(void* p);
