#include "Files/Support/Support_Murmur.h"

namespace {

uint32_t RotateLeft(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }

uint32_t FinalMix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

}  // namespace

uint32_t MurmurHash3_x86_32(const void* data, int length, uint32_t seed) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (length < 0 || bytes == nullptr) length = 0;
    const int blocks = length / 4;
    constexpr uint32_t c1 = 0xCC9E2D51u;
    constexpr uint32_t c2 = 0x1B873593u;
    uint32_t h = seed;
    for (int i = 0; i < blocks; ++i) {
        const uint8_t* b = bytes + 4 * i;
        uint32_t k = uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
        k *= c1;
        k = RotateLeft(k, 15);
        k *= c2;
        h ^= k;
        h = RotateLeft(h, 13);
        h = h * 5 + 0xE6546B64u;
    }
    const uint8_t* tail = bytes + 4 * blocks;
    uint32_t k = 0;
    switch (length & 3) {
        case 3: k ^= uint32_t{tail[2]} << 16; [[fallthrough]];
        case 2: k ^= uint32_t{tail[1]} << 8; [[fallthrough]];
        case 1:
            k ^= tail[0];
            k *= c1;
            k = RotateLeft(k, 15);
            k *= c2;
            h ^= k;
    }
    h ^= static_cast<uint32_t>(length);
    return FinalMix(h);
}
