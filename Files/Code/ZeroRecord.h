#pragma once
// Zeroes a small record with 16-byte stores. The compiler fills a record of
// this size with the string instruction, whose start-up costs more than
// the stores themselves, and an entry fills two (the frame and the first
// marker) every time native code runs a script.
#include <cstddef>
#include <cstdint>
#include <cstring>

template <typename T>
[[gnu::always_inline]] inline void ZeroRecord(T* record) {
    using Chunk = long long __attribute__((vector_size(16)));
    const Chunk zero = {0, 0};
    auto* bytes = reinterpret_cast<uint8_t*>(record);
    size_t at = 0;
#pragma GCC unroll 32
    for (; at + sizeof zero <= sizeof(T); at += sizeof zero) std::memcpy(bytes + at, &zero, sizeof zero);
    if constexpr (sizeof(T) % sizeof zero >= sizeof(uint64_t)) {
        const uint64_t word = 0;
        std::memcpy(bytes + sizeof(T) / sizeof zero * sizeof zero, &word, sizeof word);
    }
    static_assert(sizeof(T) % sizeof(uint64_t) == 0, "records of whole words");
}
