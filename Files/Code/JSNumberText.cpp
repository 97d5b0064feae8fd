// Reading a number from a text: white space (Unicode classes through
// utf8proc) around it, hexadecimal integers, the word Infinity, and the
// standard decimal forms.
#include <utf8proc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Files/Code/JSConvert.h"

namespace {
// A different NaN pattern from the one JS_Object_DefaultValue gives for an object without a usable
// "valueOf".
constexpr uint64_t UNREADABLE_NAN_BITS = 0x7FFFFFFFFFFFFFFFull;

double UnreadableNaN() {
    double d;
    std::memcpy(&d, &UNREADABLE_NAN_BITS, sizeof d);
    return d;
}

// Stops at the terminator, at the first other character, or at bytes that are not valid UTF-8,
// which then count as part of the text.
const char* SkipWhiteSpace(const char* p) {
    for (;;) {
        utf8proc_int32_t cp;
        utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(p), -1, &cp);
        if (n <= 0 || cp == 0 || !JS_IsWhiteSpace(cp)) return p;
        p += n;
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the hexadecimal digits after "0x"; false when there is none.
bool ReadHex(RValue* out, const char*& p, bool preferInt64) {
    // "0x" with no digit after it is unreadable, not zero.
    if (HexDigit(*p) < 0) return false;
    uint64_t bits = 0;
    // "1F" gives 1 * 16 + 15 = 31. Past 16 significant digits the highest ones are shifted out.
    for (int d; (d = HexDigit(*p)) >= 0; ++p) bits = bits * 16 + static_cast<uint64_t>(d);
    auto integer = static_cast<int64_t>(bits);
    // 0x7FFFFFFF still becomes a real, while 0x80000000 is 2147483648, above INT32_MAX, and
    // becomes an int64.
    if (!preferInt64 && integer >= INT32_MIN && integer <= INT32_MAX)
        RValue_InitReal(out, static_cast<double>(integer));
    else
        RValue_InitInt64(out, integer);
    return true;
}
}  // namespace

bool JS_IsWhiteSpace(int32_t cp) {
    if ((cp >= 9 && cp <= 13) || cp == 32 || cp == 0xA0 || cp == 0x2028) return true;
    // Keeps the remaining control characters below 161, such as 0x85, from counting as white space
    // through their category.
    if (cp < 161) return false;
    switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO: return true;
    default: return false;
    }
}

void JS_ReadNumberText(RValue* out, const char* text, bool preferInt64) {
    // Null, empty and all-blank texts keep this zero.
    RValue_InitReal(out, 0.0);
    if (!text) return;
    const char* p = SkipWhiteSpace(text);
    if (*p == 0) return;
    // Only an unsigned prefix comes here; "-0x10" goes on to strtod.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        if (!ReadHex(out, p, preferInt64)) {
            RValue_InitReal(out, UnreadableNaN());
            return;
        }
    } else if (std::strncmp(p, "+Infinity", 9) == 0 || std::strncmp(p, "-Infinity", 9) == 0) {
        RValue_InitReal(out, p[0] == '-' ? -__builtin_inf() : __builtin_inf());
        p += 9;
    } else if (std::strncmp(p, "Infinity", 8) == 0) {
        RValue_InitReal(out, __builtin_inf());
        p += 8;
    } else if (*p == '+' || *p == '-' || *p == '.' || (*p >= '0' && *p <= '9')) {
        char* end;
        // For a lone "+" strtod reads nothing and leaves end at the sign, so the last check turns
        // the result into NaN.
        RValue_InitReal(out, std::strtod(p, &end));
        p = end;
    } else {
        RValue_InitReal(out, UnreadableNaN());
        return;
    }
    // Only white space may follow the number: "5 " is 5, but "5px" leaves "px" and becomes NaN.
    if (*SkipWhiteSpace(p) != 0) RValue_InitReal(out, UnreadableNaN());
}
