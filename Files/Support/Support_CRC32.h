#pragma once
// CRC-32 (reflected polynomial 0xEDB88320). Every routine answers the CRC
// register after the last byte: started at 0xFFFFFFFF and not inverted, so
// the value is the complement of the usual CRC-32 of the bytes.
#include <cstdint>

void CRC32_BuildTable();
// True when every table entry matches its bit-by-bit recomputation.
bool CRC32_CheckTable();

uint32_t CRC32_Buffer(const void* data, int length);  // 0xFFFFFFFF for length <= 0
uint32_t CRC32_BufferUpdate(const void* data, int length, uint32_t crc);
uint32_t CRC32_String(const char* text);
uint32_t CRC32_StringUpdate(const char* text, uint32_t crc);
uint32_t CRC32_StringOrNull(const char* text);  // 0xFFFFFFFF for null
uint32_t CRC32_U32(uint32_t value);             // over its 4 little-endian bytes
uint32_t CRC32_U64(uint64_t value);             // over its 8 little-endian bytes
