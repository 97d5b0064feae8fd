#pragma once
#include <cstdint>

// The smallest power of two not below n; 0 for 0 and for n above 2^31.
uint32_t NextPowerOfTwo(uint32_t n);
// The position of the highest set bit; 0 for 0 and 1.
uint32_t Log2Floor(uint32_t n);
