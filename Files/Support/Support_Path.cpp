#include "Files/Support/Support_Path.h"
#include "Files/Support/Support_UTF8.h"
#include "Platform/MemoryManager.h"
#include <cstring>

char* File_GetPath(const char* path, bool withSeparator) {
    size_t length = 0;
    if (path != nullptr) {
        const char* separator = UTF8_FindLast(path, '/', '\\');
        if (separator != nullptr) length = static_cast<size_t>(separator - path) + (withSeparator ? 1 : 0);
    }
    auto* result = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, true));
    if (result != nullptr && length > 0) std::memcpy(result, path, length);
    return result;
}
