// Malloc-style entry points for libraries that take an allocator.
#include "Platform/MemoryManager.h"
#include <cstring>

void* MemoryManager_Malloc(size_t size) { return MemoryManager::Alloc(size, __FILE__, __LINE__, false); }

void* MemoryManager_Calloc(size_t count, size_t size) {
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        // The product cannot be allocated; report it as the largest request.
        MemoryManager::ReportAllocationFailure(UINT64_MAX);
        return nullptr;
    }
    return MemoryManager::Alloc(bytes, __FILE__, __LINE__, true);
}

void* MemoryManager_Realloc(void* p, size_t size) { return MemoryManager::ReAlloc(p, size, __FILE__, __LINE__); }

char* MemoryManager_StrDup(const char* text) {
    if (text == nullptr) return nullptr;
    size_t bytes = std::strlen(text) + 1;
    // Not cleared: the copy writes every byte asked for.
    char* copy = static_cast<char*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, false));
    if (copy != nullptr) std::memcpy(copy, text, bytes);
    return copy;
}

void MemoryManager_FreeCallback(void* p) { MemoryManager::Free(p, false); }
