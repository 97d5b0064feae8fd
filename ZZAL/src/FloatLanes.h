#pragma once
// Four float or int32 lanes for the mixing loops: GCC and clang vector
// types, each lane computed with the same single-precision operations as
// the scalar code it stands in for, so the results are bit for bit equal.
#include <cstdint>
#include <cstring>

using Float4 = float __attribute__((vector_size(16)));
using Float2 = float __attribute__((vector_size(8)));
using Int4 = int32_t __attribute__((vector_size(16)));
using UInt4 = uint32_t __attribute__((vector_size(16)));

inline Float4 LoadFloat4(const float* at) {
    Float4 lanes;
    memcpy(&lanes, at, sizeof lanes);
    return lanes;
}

inline void StoreFloat4(float* at, Float4 lanes) { memcpy(at, &lanes, sizeof lanes); }
