#pragma once
// Helpers of the memory tests: raw peeks and pokes that bypass AddressSanitizer
// (headers, guards and free cells are poisoned on purpose in sanitizer builds).
#include "Platform/MemoryManager.h"
#include "Platform/MemorySanitizer.h"
#include <gtest/gtest.h>
#include <unistd.h>

QX_NO_ASAN inline uint8_t PeekByte(const void* address) { return *static_cast<const volatile uint8_t*>(address); }
QX_NO_ASAN inline void PokeWord(void* address, uint32_t value) { *static_cast<volatile uint32_t*>(address) = value; }

inline uint32_t PeekWord(const void* address, int offset) {
    return Memory_ReadWord(static_cast<const uint8_t*>(address) + offset);
}

// Death tests match stderr; the runner console writes to stdout.
inline void StdoutToStderr() { dup2(STDERR_FILENO, STDOUT_FILENO); }

// Every memory test runs with the pools switched on.
class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override { MemoryManager::Init(); }
};
