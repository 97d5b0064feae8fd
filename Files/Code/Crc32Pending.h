#pragma once
// CRC-32 register of a text (starts at all ones, not inverted at the end);
// 0xFFFFFFFF for a null text. Until the hash unit provides it.
#include <cstdint>

uint32_t CRC32_StringOrNull(const char* text);
