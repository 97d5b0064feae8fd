#include "Files/Function/JSON_Number.h"

#include <json-c/json.h>
#include <json-c/printbuf.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Integral values below this have at most 15 digits, so "%.17g" writes
// them in full without an exponent: their digits are written directly.
constexpr double DIRECT_INTEGER_LIMIT = 1e15;

int WriteDouble(json_object* number, printbuf* out, int, int) {
    char text[JSON_NUMBER_TEXT_SIZE];
    size_t length = JSON_FormatDouble(json_object_get_double(number), text);
    return printbuf_memappend(out, text, static_cast<int>(length));
}

}  // namespace

size_t JSON_FormatDouble(double value, char* text) {
    char* end = text + JSON_NUMBER_TEXT_SIZE;
    char* last = nullptr;
    bool plain = true;  // neither a point nor an exponent
    if (std::fabs(value) < DIRECT_INTEGER_LIMIT && value == std::trunc(value)) {
        char* at = text;
        if (std::signbit(value)) *at++ = '-';  // also for -0
        last = std::to_chars(at, end, static_cast<int64_t>(std::fabs(value))).ptr;
    } else {
        last = std::to_chars(text, end, value, std::chars_format::general, 17).ptr;
        plain = std::memchr(text, '.', static_cast<size_t>(last - text)) == nullptr &&
                std::memchr(text, 'e', static_cast<size_t>(last - text)) == nullptr;
    }
    if (plain) {
        *last++ = '.';
        *last++ = '0';
    }
    return static_cast<size_t>(last - text);
}

json_object* JSON_NewDouble(double value) {
    json_object* number = json_object_new_double(value);
    if (number != nullptr) json_object_set_serializer(number, WriteDouble, nullptr, nullptr);
    return number;
}
