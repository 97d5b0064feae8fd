#pragma once
// Lowers the largest block the memory manager hands out for one test, so
// that a request past it fails, as one the system cannot serve does, in a
// few megabytes instead of gigabytes.
#include <cstdint>

#include "Platform/MemoryManager.h"

struct LoweredBlockLimit {
    explicit LoweredBlockLimit(uint64_t limit) : m_previous(g_MemoryLargeBlockLimit) { g_MemoryLargeBlockLimit = limit; }
    ~LoweredBlockLimit() { g_MemoryLargeBlockLimit = m_previous; }
    LoweredBlockLimit(const LoweredBlockLimit&) = delete;
    LoweredBlockLimit& operator=(const LoweredBlockLimit&) = delete;

private:
    uint64_t m_previous;
};
