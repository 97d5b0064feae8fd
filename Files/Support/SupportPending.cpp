// The image archive holds no images yet and nothing reads the CRC table.
#include "Files/Support/SupportPending.h"
#include "Platform/MemoryManager.h"
#include <cstring>

const unsigned char EmbeddedImageArchive[4] = {0, 0, 0, 0};
void EmbeddedImages_Init(const void*) {}
void CRC32_BuildTable() {}

char* File_GetPath(const char* path, bool withSeparator) {
    const char* last = nullptr;
    for (const char* p = path; p && *p; ++p)
        if (*p == '/' || *p == '\\') last = p;
    size_t length = last ? static_cast<size_t>(last - path) + (withSeparator ? 1 : 0) : 0;
    char* text = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    if (!text) return nullptr;
    if (length) memcpy(text, path, length);
    text[length] = '\0';
    return text;
}
