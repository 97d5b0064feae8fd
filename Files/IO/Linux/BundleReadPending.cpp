#include "Files/IO/Linux/BundleReadPending.h"
#include "Platform/MemoryManager.h"
#include <cstdio>
#include <string>

void* LoadSave_ReadBundleFile(const char* path, int* size) {
    *size = 0;
    if (path == nullptr || std::string(path).find("..") != std::string::npos) return nullptr;
    FILE* file = std::fopen((std::string("assets/") + path).c_str(), "rb");
    if (file == nullptr) return nullptr;
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    void* block = length > 0 ? MemoryManager::Alloc(static_cast<uint64_t>(length), __FILE__, __LINE__, false) : nullptr;
    if (block != nullptr && std::fread(block, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length)) {
        *size = static_cast<int>(length);
    } else {
        MemoryManager::Free(block);
        block = nullptr;
    }
    std::fclose(file);
    return block;
}
