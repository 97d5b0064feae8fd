#include "Files/Support/Support_CRC32.h"
#include <cstring>
#include <zlib.h>

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;
uint32_t s_table[256];
bool s_tableBuilt = false;

uint32_t TableEntry(uint32_t index) {
    uint32_t value = index;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? (value >> 1) ^ kPolynomial : value >> 1;
    return value;
}

}  // namespace

void CRC32_BuildTable() {
    if (s_tableBuilt) return;
    for (uint32_t i = 0; i < 256; ++i) s_table[i] = TableEntry(i);
    s_tableBuilt = true;
}

bool CRC32_CheckTable() {
    for (uint32_t i = 0; i < 256; ++i) {
        if (s_table[i] != TableEntry(i)) return false;
    }
    return true;
}

// zlib keeps the register inverted on both sides, so the un-inverted register
// is carried through it by complementing in and out.
uint32_t CRC32_BufferUpdate(const void* data, int length, uint32_t crc) {
    if (length <= 0 || data == nullptr) return crc;
    return ~static_cast<uint32_t>(crc32(~crc & 0xFFFFFFFFu, static_cast<const Bytef*>(data), static_cast<uInt>(length)));
}

uint32_t CRC32_Buffer(const void* data, int length) { return CRC32_BufferUpdate(data, length, 0xFFFFFFFFu); }

uint32_t CRC32_StringUpdate(const char* text, uint32_t crc) {
    if (text == nullptr) return crc;
    return CRC32_BufferUpdate(text, static_cast<int>(std::strlen(text)), crc);
}

uint32_t CRC32_String(const char* text) { return CRC32_StringUpdate(text, 0xFFFFFFFFu); }

uint32_t CRC32_StringOrNull(const char* text) { return CRC32_String(text); }

uint32_t CRC32_U32(uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 24)};
    return CRC32_Buffer(bytes, 4);
}

uint32_t CRC32_U64(uint64_t value) {
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return CRC32_Buffer(bytes, 8);
}
