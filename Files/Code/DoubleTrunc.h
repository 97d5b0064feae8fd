#pragma once
// Truncation of doubles toward zero as the processor's conversions give it:
// NaN and values outside the target range give the most negative integer.
// On x86-64 that is what the truncating conversion itself gives, so it is
// used as it stands: every integer argument and index goes through here.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>

inline int64_t Double_TruncToInt64(double d) { return _mm_cvttsd_si64(_mm_set_sd(d)); }

inline int32_t Double_TruncToInt32(double d) { return _mm_cvttsd_si32(_mm_set_sd(d)); }
#else
inline int64_t Double_TruncToInt64(double d) {
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(d);
}

inline int32_t Double_TruncToInt32(double d) {
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(d);
}
#endif
