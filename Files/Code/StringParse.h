#pragma once
// Reading numbers and bools out of script text.
#include <cstdint>

// A number: "0b" binary by the integer rule, else strtod (any prefix read
// counts), else after "ref ". True when any character was used.
bool String_ToNumber(const char* text, double* out);
// Integers: "0x" hex, "0b" binary, else decimal, with '_' separators between
// runs of digits. The out value always gets the value read (0 when none).
bool String_ParseInt32(const char* text, int32_t* out);
bool String_ParseInt64(const char* text, int64_t* out);
// A number (> 0.5) or "true"/"false" in any case; out untouched on failure.
bool String_ParseBool(const char* text, bool* out);
// The integer rule for any base from 2 to 36; end receives the reading position.
int32_t String_ParseIntBase(const char* text, const char** end, int base);
int64_t String_ParseInt64Base(const char* text, const char** end, int base);
// String_ToNumber's double; on failure sets the flag and, when asked, reports.
double String_ToFloat(const char* text, bool report, bool* failed);
bool String_ToBool(const char* text, bool report, bool* failed);
int64_t String_ToInt64(const char* text, bool report, bool* failed);
