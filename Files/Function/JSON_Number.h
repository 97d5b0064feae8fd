#pragma once
// Script numbers as JSON numbers. The text is the library's own for a
// double: seventeen significant digits in the shortest of the fixed and
// exponent forms ("%.17g"), with ".0" added when neither a point nor an
// exponent shows. It is made here without the C formatter, which spends
// most of a number-heavy write on the general case.
#include <cstddef>

struct json_object;

// Room for the longest text: sign, 17 digits, point, "e-308" and ".0".
constexpr size_t JSON_NUMBER_TEXT_SIZE = 32;

// Writes the text of a finite value into text (at least
// JSON_NUMBER_TEXT_SIZE chars, not terminated); returns its length.
size_t JSON_FormatDouble(double value, char* text);
// A JSON double of a finite value that is written with JSON_FormatDouble.
json_object* JSON_NewDouble(double value);
