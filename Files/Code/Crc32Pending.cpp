#include "Files/Code/Crc32Pending.h"

#include <zlib.h>

#include <cstring>

uint32_t CRC32_StringOrNull(const char* text) {
    if (!text) return 0xFFFFFFFFu;
    // zlib gives the standard CRC-32, the complement of the register.
    return ~static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(text), static_cast<uInt>(std::strlen(text))));
}
