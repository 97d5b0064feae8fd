// Minimal allocator so that the tree links; the pooled manager replaces it.
#include "Platform/MemoryManager.h"
#include <cstdlib>
#include <cstring>

void* MemoryManager::Alloc(uint64_t size, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    return clear ? std::calloc(1, size) : std::malloc(size);
}
void* MemoryManager::AllocAligned(uint64_t size, int alignment, const char*, int) {
    if (size == 0) return nullptr;
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void* MemoryManager::ReAlloc(void* block, uint64_t size, const char*, int) { return std::realloc(block, size); }
void* MemoryManager::ReAllocInPlace(void** slot, uint64_t size, const char* file, int line) {
    *slot = ReAlloc(*slot, size, file, line);
    return *slot;
}
void MemoryManager::Free(void* block, bool) { std::free(block); }
bool MemoryManager::IsAllocated(void* p) { return p != nullptr; }
void MemoryManager::Init() {}

void* MemoryManager_Malloc(size_t size) { return MemoryManager::Alloc(size, __FILE__, __LINE__, false); }
void* MemoryManager_Calloc(size_t count, size_t size) { return MemoryManager::Alloc(count * size, __FILE__, __LINE__, true); }
void* MemoryManager_Realloc(void* p, size_t size) { return MemoryManager::ReAlloc(p, size, "Platform/MemoryManager.h", 98); }
char* MemoryManager_StrDup(const char* text) {
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, true));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}
void MemoryManager_FreeCallback(void* p) { MemoryManager::Free(p, false); }
