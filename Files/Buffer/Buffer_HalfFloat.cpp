// binary16 conversions for buffer_f16 (and half-float surface read-back).
#include "Files/Buffer/IBuffer.h"

uint32_t HalfToFloat(uint16_t half) {
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    if (exponent == 0x1F) return sign | 0x7F800000u | (mantissa << 13);  // infinity, NaN
    if (exponent == 0) {
        if (mantissa == 0) return sign;
        // A subnormal: normalise so the hidden bit is set.
        exponent = 1;
        while ((mantissa & 0x400u) == 0) {
            mantissa <<= 1;
            --exponent;
        }
        mantissa &= 0x3FFu;
        return sign | ((exponent + 112) << 23) | (mantissa << 13);
    }
    return sign | ((exponent + 112) << 23) | (mantissa << 13);
}

uint16_t FloatToHalf(uint32_t bits) {
    const auto sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFFu);
    uint32_t mantissa = bits & 0x7FFFFFu;
    if (exponent == 0xFF) return static_cast<uint16_t>(sign | (mantissa != 0 ? 0x7E00u : 0x7C00u));
    // Round the 23-bit mantissa to 10 bits, half away from zero.
    if (mantissa & 0x1000u) mantissa += 0x2000u;
    if (mantissa & 0x800000u) {
        mantissa = 0;
        ++exponent;
    }
    const int32_t unbiased = exponent - 127;
    if (unbiased > 15) return static_cast<uint16_t>(sign | 0x7C00u);
    if (unbiased >= -14) return static_cast<uint16_t>(sign | ((unbiased + 15) << 10) | (mantissa >> 13));
    // Subnormal: the hidden bit joins the mantissa, which is shifted by the
    // missing exponent steps and truncated; below 2^-24 nothing is left.
    const int32_t shift = 13 + (-14 - unbiased);
    if (shift >= 32) return sign;
    return static_cast<uint16_t>(sign | ((mantissa | 0x800000u) >> shift));
}
