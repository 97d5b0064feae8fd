#pragma once
// The "FORM" container shared by the game file and the debug-information
// file: a 4-byte tag (not compared), a u32 size that must equal the file size
// minus 8, then chunks of a 4-byte tag, a u32 size and the data.
#include <cstdint>

struct ChunkView {
    const uint8_t* tag;     // four bytes
    uint8_t* data;
    uint32_t size;
    uint32_t offset;        // of the chunk header, from the file start
};

// True when the file holds the container's 8 bytes and its size word equals
// size - 8.
bool Container_SizeMatches(const uint8_t* image, uint32_t size);
uint32_t Container_DeclaredSize(const uint8_t* image, uint32_t size);

// True when every chunk header and its data lie inside the file. Otherwise
// the first chunk that does not is reported as damage of the file named
// `what` (nothing is reported when `what` is null).
bool Container_ChunksFit(const uint8_t* image, uint32_t size, const char* what);

// Visits every chunk from offset 8 on (the container must have been checked).
template <class Visit>
void Container_ForEachChunk(uint8_t* image, uint32_t size, Visit visit) {
    uint64_t offset = 8;
    while (offset + 8 <= size) {
        const uint8_t* p = image + offset;
        const uint32_t chunkSize = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
        if (offset + 8 + chunkSize > size) return;
        visit(ChunkView{p, image + offset + 8, chunkSize, static_cast<uint32_t>(offset)});
        offset += 8 + uint64_t(chunkSize);
    }
}
