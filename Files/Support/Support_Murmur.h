#pragma once
// MurmurHash3, x86 32-bit form.
#include <cstdint>

uint32_t MurmurHash3_x86_32(const void* data, int length, uint32_t seed);
