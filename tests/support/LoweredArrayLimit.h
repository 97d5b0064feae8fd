#pragma once
// Lowers the longest array the runtime makes for one test, so that a result
// past it takes a few items instead of 2^26.
#include <cstdint>

#include "Files/Code/ArrayGrow.h"

struct LoweredArrayLimit {
    explicit LoweredArrayLimit(int32_t limit) { g_ArrayLengthLimit = limit; }
    ~LoweredArrayLimit() { g_ArrayLengthLimit = ARRAY_MAX_LENGTH; }
    LoweredArrayLimit(const LoweredArrayLimit&) = delete;
    LoweredArrayLimit& operator=(const LoweredArrayLimit&) = delete;
};
