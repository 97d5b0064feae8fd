#pragma once
// The growable in-memory file behind a buffered file handle: raw reads stop
// at its size, raw writes grow it to exactly what they need.
#include <cstddef>
#include <cstdint>

struct LoadSaveBuffer {
    uint8_t* data;
    int64_t size;      // the file's length
    int64_t position;  // the read/write position
    int64_t used;      // the length written back at close

    // A copy of a loaded file; all of it counts as content to keep.
    bool Load(const uint8_t* bytes, uint32_t length);
    void Release();
    // Base 0 from the start, 1 from the position, 2 back from the end.
    int64_t Seek(int base, int64_t offset);
    void RaiseUsedToPosition();
    size_t ReadRaw(void* destination, size_t itemSize, size_t count);
    size_t WriteRaw(const void* source, size_t itemSize, size_t count);
};
