// Buffer files: the raw used bytes written to the save area, and file bytes
// (save area first, then the bundle) copied into a buffer.
#include "Files/Buffer/Buffer_Copy.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/MemoryManager.h"
#include <climits>
#include <cstring>

bool IBuffer::Save(const char* fileName, int offset, int size) {
    if (!UsedRegion(&offset, &size)) return LoadSave_WriteFile(fileName, nullptr, 0);
    return LoadSave_WriteFile(fileName, m_pData + offset, static_cast<size_t>(size));
}

bool IBuffer::Load(const char* fileName, int sourceOffset, int size, int destinationOffset) {
    if (fileName == nullptr) return false;
    // Web addresses are never files, whatever the save area holds.
    if (std::strncmp(fileName, "http://", 7) == 0 || std::strncmp(fileName, "https://", 8) == 0) return false;
    uint32_t length = 0;
    uint8_t* bytes = nullptr;
    if (LoadSave_SaveFileExists(fileName)) {
        bytes = LoadSave_ReadSaveFile(fileName, &length);
    } else if (LoadSave_BundleFileExists(fileName)) {
        bytes = LoadSave_ReadBundleFile(fileName, &length);
    }
    if (bytes == nullptr) return false;
    if (length > 0 && length <= INT32_MAX) {
        Buffer_CopyMemoryIn(this, bytes, static_cast<int>(length), sourceOffset, size, destinationOffset,
                            m_Type == BUFFER_GROW, m_Type == BUFFER_WRAP, false);
    }
    MemoryManager::Free(bytes);
    return true;
}
