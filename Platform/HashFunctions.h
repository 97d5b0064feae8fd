#pragma once
// Key hashes and equalities of the hash maps (unsigned 32-bit arithmetic; the
// maps clear bit 31 themselves).
#include <cstdint>
#include <cstring>

inline uint32_t Hash_Int(int32_t key) { return static_cast<uint32_t>(key) * 0x9E3779B1u + 1u; }

inline uint32_t Hash_Pointer(const void* p) {
    return (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)) >> 6) * 7u + 1u;
}

inline uint32_t Hash_Int64(int64_t key) {
    return static_cast<uint32_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C55ull) >> 32) + 1u;
}

// MurmurHash3 (x86, 32-bit) of the text's bytes with seed 0.
uint32_t CStringHash(const char* text);

inline bool Equal_Int(int64_t a, int64_t b) { return a == b; }
inline bool Equal_Pointer(const void* a, const void* b) { return a == b; }
inline bool CStringEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
