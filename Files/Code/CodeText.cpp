/*
 * Joins, measures and formats C texts for the runtime and routes its block handling through the
 * memory manager, so a block obtained here goes back through that manager's free.
 */
#include "Files/Code/CodeText.h"

#include <cstring>

#include "Files/Base/IntToString.h"
#include "Platform/MemoryManager.h"

char* Str_Concat(const char* first, const char* second) {
    if (!first) return MemoryManager_StrDup(second);
    if (!second) return MemoryManager_StrDup(first);
    size_t a = std::strlen(first);
    size_t b = std::strlen(second);
    char* joined = static_cast<char*>(MemoryManager::Alloc(a + b + 1, __FILE__, __LINE__, false));
    if (!joined) return nullptr;
    std::memcpy(joined, first, a);
    // Copying b + 1 bytes takes the closing zero along: "ab" and "cd" fill 5 bytes.
    std::memcpy(joined + a, second, b + 1);
    return joined;
}

size_t BoundedStrLen(const char* bytes, size_t limit) {
    // The search stops at the limit, so the bytes need no closing zero; 4 bytes without one give
    // 4.
    const void* zero = std::memchr(bytes, 0, limit);
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : limit;
}

void* Code_MemAlloc(size_t size) { return MemoryManager::Alloc(size, __FILE__, __LINE__, false); }
void* Code_MemRealloc(void* block, size_t size) { return MemoryManager::ReAlloc(block, size, __FILE__, __LINE__); }
void Code_MemFree(void* block) { MemoryManager::Free(block); }
void VM_MemFree(void* block) { MemoryManager::Free(block); }

char* Code_IntToText(int value, char* buffer, int base) { return IntToStringRadix(value, buffer, base); }
