/*
 * Works byte by byte with shifts, so the host's byte order and the alignment of p do not matter;
 * the caller guarantees 2, 4 or 8 bytes at p.
 */
#pragma once
// Little-endian stores and loads at a byte position, for the wire formats.
#include <cstdint>

inline void Wire_Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Wire_Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Wire_Put64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t Wire_Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Wire_Get32(const uint8_t* p) {
    // Widened before shifting, since a promoted byte of 0x80 or more shifted by 24 would reach the
    // sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline uint64_t Wire_Get64(const uint8_t* p) {
    return static_cast<uint64_t>(Wire_Get32(p)) | static_cast<uint64_t>(Wire_Get32(p + 4)) << 32;
}
