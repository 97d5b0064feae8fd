/*
 * Turns the EMBI chunk into a table of name and entry pointers, searched linearly by name. The
 * chunk reader calls EmbeddedImages_Load, which drops the old table before building the next.
 * Records returned by the lookups point into that table, so a reload or free invalidates them.
 * EmbeddedImages_FindFallback has to run after a load, since loading clears the remembered record.
 */
#include "Files/Sprite/EmbeddedImage.h"

#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace {

EmbeddedImage* s_images = nullptr;
uint32_t s_count = 0;
const EmbeddedImage* s_fallback = nullptr;

bool ReadChunk(uint8_t* data, uint32_t size, uint8_t*) { return EmbeddedImages_Load(data, size); }

ChunkReaderRegistration s_chunk("EMBI", ChunkPass::Main, ReadChunk);

}  // namespace

void EmbeddedImages_Free() {
    MemoryManager::Free(s_images);
    s_images = nullptr;
    s_count = 0;
    // Points into the table just freed, so it is cleared along with it.
    s_fallback = nullptr;
}

bool EmbeddedImages_Load(const uint8_t* data, uint32_t size) {
    EmbeddedImages_Free();
    const ByteRange chunk{data, data + size};
    uint32_t version, count;
    // 8ull widens the product to 64 bits, so a huge count cannot wrap; 3 records need 24 bytes
    // from offset 8.
    if (!chunk.U32(0, &version) || version != 1 || !chunk.U32(4, &count) || !chunk.Holds(8, 8ull * count)) {
        return false;
    }
    if (count == 0) return true;
    auto* images = static_cast<EmbeddedImage*>(
        MemoryManager::Alloc(sizeof(EmbeddedImage) * static_cast<uint64_t>(count), __FILE__, __LINE__, true));
    if (images == nullptr) return false;
    for (uint32_t i = 0; i < count; ++i) {
        // Record 2 has its name offset at 24 and its entry offset at 28.
        const uint32_t nameOffset = ReadU32LE(data + 8 + 8ull * i);
        const uint32_t entryOffset = ReadU32LE(data + 12 + 8ull * i);
        uint8_t* entry;
        if (!GameImage_Text(nameOffset, &images[i].name) || !GameImage_Pointer(entryOffset, sizeof(TPE), &entry) ||
            (entryOffset & 1) != 0) {
            MemoryManager::Free(images);
            return false;
        }
        images[i].entry = reinterpret_cast<const TPE*>(entry);
    }
    // Published only after every record resolves, so a failed load leaves no partial table.
    s_images = images;
    s_count = count;
    return true;
}

const EmbeddedImage* EmbeddedImage_Find(const char* name, bool bySubstring) {
    if (name == nullptr) return nullptr;
    for (uint32_t i = 0; i < s_count; ++i) {
        const char* own = s_images[i].name;
        if (own == nullptr) continue;
        if (bySubstring ? std::strstr(own, name) != nullptr : std::strcmp(own, name) == 0) return &s_images[i];
    }
    return nullptr;
}

void EmbeddedImages_FindFallback() { s_fallback = EmbeddedImage_Find("fallbacktexture", true); }

const EmbeddedImage* EmbeddedImages_Fallback() { return s_fallback; }
