/*
 * Checks the container's size word and walks its chunk headers, so that Container_ForEachChunk can
 * then visit them.
 */
#include "Files/Runner/GameFileContainer.h"

#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"

bool Container_SizeMatches(const uint8_t* image, uint32_t size) {
    // The test for 8 bytes comes first, as size - 8 would otherwise wrap.
    return image && size >= 8 && ReadU32LE(image + 4) == size - 8;
}

uint32_t Container_DeclaredSize(const uint8_t* image, uint32_t size) {
    return image && size >= 8 ? ReadU32LE(image + 4) : 0;
}

bool Container_ChunksFit(const uint8_t* image, uint32_t size, const char* what) {
    if (!image) return false;
    // A 64-bit offset keeps the sums below from wrapping for a chunk size near 4 GiB.
    uint64_t offset = 8;
    while (offset < size) {
        if (offset + 8 > size) {
            if (what) GameFile_ReportDamage("%s: chunk header at offset %llu is cut off by the end of the file (%u bytes)",
                                  what, static_cast<unsigned long long>(offset), size);
            return false;
        }
        const uint8_t* p = image + offset;
        const uint32_t chunkSize = ReadU32LE(p + 4);
        if (offset + 8 + chunkSize > size) {
            if (what) GameFile_ReportDamage("%s: chunk %s at offset %llu has size %u, past the end of the file (%u bytes)",
                                  what, GameFile_TagText(p).text, static_cast<unsigned long long>(offset),
                                  chunkSize, size);
            return false;
        }
        // The walk must land exactly on the end: in a 20-byte file a 4-byte chunk at 8 fits, while
        // a 1-byte chunk leaves 3 bytes that fail as a cut-off header.
        offset += 8 + uint64_t(chunkSize);
    }
    return true;
}
