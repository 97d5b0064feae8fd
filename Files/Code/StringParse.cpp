// Reading numbers and bools from script text.
#include "Files/Code/StringParse.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "Files/Base/ErrorHook.h"
#include "Files/Code/DoubleTrunc.h"

namespace {
// Asked only about the first character of a run after '_'; strtol reads the rest by its own rules.
// Letters count in upper case, so F is a digit in base 16 (5 + 10 < 16) and G is not. In base 0
// nothing passes, so the number ends at its first '_'.
bool IsRunDigit(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0' < base;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10 < base;
    return false;
}

// Reads runs of digits separated by '_' from p; the value is computed in
// 64 bits (or truncated to 32 bits after each step for the 32-bit form).
// A base strtol does not know reads nothing: strtol leaves its end pointer
// unset then, so it is not called.
int64_t ReadRuns(const char* p, const char** end, int base, bool narrow) {
    if (base != 0 && (base < 2 || base > 36)) {
        *end = p;
        return 0;
    }
    char* runEnd;
    int64_t value = narrow ? static_cast<int32_t>(std::strtol(p, &runEnd, base)) : std::strtoll(p, &runEnd, base);
    const char* at = runEnd;
    // `at` equals `p` when the first run read nothing, so a leading '_' is not skipped and the
    // caller sees that nothing was used.
    while (at != p && *at == '_') {
        const char* next = at;
        while (*next == '_') ++next;
        // `at` still stands before the separators here, so in "12_" or "12__x" the number ends
        // right after 12.
        if (*next == 0 || !IsRunDigit(*next, base)) break;
        int64_t run = narrow ? static_cast<int32_t>(std::strtol(next, &runEnd, base)) : std::strtoll(next, &runEnd, base);
        // The value moves up by as many places as the new run has characters: for "12_345" in base
        // 10, 12 * 10^3 = 12000, and adding 345 gives 12345.
        double scaled = static_cast<double>(value) * std::pow(static_cast<double>(base), static_cast<double>(runEnd - next));
        int64_t shifted = Double_TruncToInt64(scaled);
        if (narrow) shifted = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(shifted)));
        // Added as unsigned numbers, which wrap on overflow; a signed overflow would be undefined.
        value = static_cast<int64_t>(static_cast<uint64_t>(shifted) + static_cast<uint64_t>(run));
        if (narrow) value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
        at = runEnd;
    }
    *end = at;
    return value;
}

int64_t ParseInteger(const char* text, bool narrow, bool* ok) {
    int base = 10;
    const char* p = text;
    // A prefix counts only at the very start and in lower case. With no digit after it, as in
    // "0x", `end` stays at `p` and the parse fails with the value 0.
    if (p[0] == '0' && p[1] == 'x') {
        base = 16;
        p += 2;
    } else if (p[0] == '0' && p[1] == 'b') {
        base = 2;
        p += 2;
    }
    const char* end;
    int64_t value = ReadRuns(p, &end, base, narrow);
    *ok = end > p;
    return value;
}
}  // namespace

bool String_ParseInt64(const char* text, int64_t* out) {
    // Stays false for a null text, since ParseInteger is not run then.
    bool ok = false;
    *out = text ? ParseInteger(text, false, &ok) : 0;
    return ok;
}

bool String_ParseInt32(const char* text, int32_t* out) {
    bool ok = false;
    *out = text ? static_cast<int32_t>(ParseInteger(text, true, &ok)) : 0;
    return ok;
}

int32_t String_ParseIntBase(const char* text, const char** end, int base) {
    return static_cast<int32_t>(ReadRuns(text, end, base, true));
}

int64_t String_ParseInt64Base(const char* text, const char** end, int base) { return ReadRuns(text, end, base, false); }

bool String_ToNumber(const char* text, double* out) {
    if (!text) return false;
    // This branch never falls back to strtod: "0b" without a digit fails, though strtod would read
    // its 0.
    if (text[0] == '0' && text[1] == 'b') {
        const char* end;
        *out = static_cast<double>(ReadRuns(text + 2, &end, 2, false));
        return end > text + 2;
    }
    char* end;
    *out = std::strtod(text, &end);
    if (end > text) return true;
    // Reached only when strtod found no number at the start; "ref 12" gives 12.
    if (std::strncmp(text, "ref ", 4) == 0) {
        *out = std::strtod(text + 4, &end);
        return end > text + 4;
    }
    return false;
}

bool String_ParseBool(const char* text, bool* out) {
    if (!text) return false;
    // String_ToNumber can write 0 even when it fails, so the number goes into a local and `out`
    // keeps its value on failure.
    double number;
    // A number at the start wins over the words: "1false" is true, and "0.5" is false because the
    // test is strict.
    if (String_ToNumber(text, &number)) {
        *out = number > 0.5;
        return true;
    }
    if (strcasecmp(text, "true") == 0) {
        *out = true;
        return true;
    }
    if (strcasecmp(text, "false") == 0) {
        *out = false;
        return true;
    }
    return false;
}

// `failed` is set on failure but not cleared on success, so the caller starts it as false and can
// gather several conversions in one flag.
double String_ToFloat(const char* text, bool report, bool* failed) {
    double value = 0.0;
    if (String_ToNumber(text, &value)) return value;
    *failed = true;
    if (report) ErrorHook_Report("unable to convert string \"%s\" to float", text ? text : "");
    return 0.0;
}

bool String_ToBool(const char* text, bool report, bool* failed) {
    bool value = false;
    if (String_ParseBool(text, &value)) return value;
    *failed = true;
    if (report) ErrorHook_Report("unable to convert string \"%s\" to bool", text ? text : "");
    return false;
}

// Follows the integer rule, unlike String_ToFloat: "1_000" gives 1000 here and 1 there, and "3.7"
// gives 3 without failing.
int64_t String_ToInt64(const char* text, bool report, bool* failed) {
    int64_t value = 0;
    if (String_ParseInt64(text, &value)) return value;
    *failed = true;
    if (report) ErrorHook_Report("unable to convert string \"%s\" to int64", text ? text : "");
    return value;
}
