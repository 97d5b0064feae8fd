#pragma once
// The game image (the whole game file in memory) and the checked reads that
// every chunk reader uses: a game file is outside input, so no offset or
// string reference is followed before it is known to lie inside the image.
#include <cstdint>
#include <cstring>

extern uint8_t* GameImage;        // first byte of the game file; null before it is read
extern uint8_t* GameImageEnd;     // one past its last byte
extern uint32_t GameImageSize;    // bytes

// Little-endian values at any alignment.
inline uint32_t ReadU32LE(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t ReadI32LE(const uint8_t* p) { return static_cast<int32_t>(ReadU32LE(p)); }
inline uint16_t ReadU16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint64_t ReadU64LE(const uint8_t* p) { return uint64_t(ReadU32LE(p)) | uint64_t(ReadU32LE(p + 4)) << 32; }
inline float ReadF32LE(const uint8_t* p) {
    uint32_t bits = ReadU32LE(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A byte range [begin, end) with bounds-checked reads; the game image and
// each chunk's data are ranges.
struct ByteRange {
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;

    uint64_t Size() const { return static_cast<uint64_t>(end - begin); }
    // True when `length` bytes at `offset` lie inside the range.
    bool Holds(uint64_t offset, uint64_t length) const { return offset <= Size() && length <= Size() - offset; }
    bool U32(uint64_t offset, uint32_t* out) const {
        if (!Holds(offset, 4)) return false;
        *out = ReadU32LE(begin + offset);
        return true;
    }
    bool I32(uint64_t offset, int32_t* out) const {
        uint32_t v;
        if (!U32(offset, &v)) return false;
        *out = static_cast<int32_t>(v);
        return true;
    }
};

ByteRange GameImage_Range();
// True when the pointer lies inside the game image (memory that is never
// freed on its own).
bool GameData_ContainsPointer(const void* pointer);

// A file offset turned into a pointer into the image: null for 0; false when
// `length` bytes at the offset do not lie inside the image.
bool GameImage_Pointer(uint32_t offset, uint64_t length, uint8_t** out);
// A string reference: null for 0; false when the offset lies outside the
// image or no terminating NUL follows inside it.
bool GameImage_Text(uint32_t offset, const char** out);
// The same rule for any image (the debug-information file has its own).
bool Image_Text(ByteRange image, uint32_t offset, const char** out);
