// The text of a number in its shortest decimal form that reads back
// exactly: plain digits for moderate exponents, else one digit, the other
// digits after a point, 'e' and an exponent of at least two digits (no '+').
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Code/JSConvert.h"

namespace {
size_t Copy(const char* text, char* buffer, size_t size) {
    if (size == 0) return 0;
    size_t n = std::strlen(text);
    if (n >= size) n = size - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return n;
}
}  // namespace

size_t JS_FormatNumber(double d, char* buffer, size_t size) {
    if (std::isnan(d)) return Copy("NaN", buffer, size);
    if (std::isinf(d)) return Copy(d > 0 ? "Infinity" : "-Infinity", buffer, size);
    if (d == 0) return Copy("0", buffer, size);

    // Shortest round-trip digits and the decimal exponent from the scientific form.
    char sci[64];
    auto [end, ec] = std::to_chars(sci, sci + sizeof sci, std::fabs(d), std::chars_format::scientific);
    if (ec != std::errc()) return Copy("NaN", buffer, size);
    *end = 0;
    char digits[32];
    size_t digitCount = 0;
    const char* p = sci;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits[digitCount++] = *p;
    digits[digitCount] = 0;
    int exponent = std::atoi(p + 1);
    int decimalPoint = exponent + 1;  // digits before the point

    char out[400];
    size_t n = 0;
    if (d < 0) out[n++] = '-';
    if (decimalPoint <= -4 || decimalPoint > static_cast<int>(digitCount) + 5) {
        out[n++] = digits[0];
        if (digitCount > 1) {
            out[n++] = '.';
            for (size_t i = 1; i < digitCount; ++i) out[n++] = digits[i];
        }
        n += static_cast<size_t>(std::snprintf(out + n, sizeof out - n, "e%s%02d", exponent < 0 ? "-" : "",
                                               exponent < 0 ? -exponent : exponent));
    } else if (decimalPoint <= 0) {
        out[n++] = '0';
        out[n++] = '.';
        for (int i = decimalPoint; i < 0; ++i) out[n++] = '0';
        for (size_t i = 0; i < digitCount; ++i) out[n++] = digits[i];
    } else {
        for (size_t i = 0; i < digitCount; ++i) {
            out[n++] = digits[i];
            if (static_cast<int>(i) + 1 == decimalPoint && i + 1 < digitCount) out[n++] = '.';
        }
        for (int i = static_cast<int>(digitCount); i < decimalPoint; ++i) out[n++] = '0';
    }
    out[n] = 0;
    return Copy(out, buffer, size);
}
