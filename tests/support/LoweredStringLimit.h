#pragma once
// Lowers the longest string the runtime makes for one test, so that a text
// past it takes a few bytes instead of two gigabytes.
#include <cstdint>

#include "Files/Code/SharedString.h"

struct LoweredStringLimit {
    explicit LoweredStringLimit(uint32_t limit) { g_StringLengthLimit = limit; }
    ~LoweredStringLimit() { g_StringLengthLimit = STRING_MAX_LENGTH; }
    LoweredStringLimit(const LoweredStringLimit&) = delete;
    LoweredStringLimit& operator=(const LoweredStringLimit&) = delete;
};
