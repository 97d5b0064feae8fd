#include "Files/Function/JSON_Number.h"

#include <json-c/json.h>
#include <json-c/printbuf.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Integral values below this have at most 15 digits, so "%.17g" writes
// them in full without an exponent: their digits are written directly.
constexpr double DIRECT_INTEGER_LIMIT = 1e15;

// Below this, seventeen digits hold the value's exact decimal expansion.
constexpr uint64_t SEVENTEEN_DIGITS_LIMIT = 100000000000000000ull;
// Below 10^-4 "%g" turns to the exponent form.
constexpr int FIXED_FORM_LOWEST_EXPONENT = -4;

// A fraction whose exact decimal expansion has at most seventeen significant
// digits (halves, quarters, eighths ... of moderate numbers, as games store
// them): "%.17g" writes those digits exactly as they are, so they are
// written here from the integer they form. Returns the end of the text, or
// null for any other value.
char* WriteExactFraction(double value, char* text) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    int exponent = -1074;  // value = mantissa * 2^exponent
    if (biased != 0) {
        mantissa |= uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    if (mantissa == 0) return nullptr;
    const int shift = std::countr_zero(mantissa);
    mantissa >>= shift;
    exponent += shift;
    if (exponent >= 0) return nullptr;
    // mantissa * 2^-n is (mantissa * 5^n) * 10^-n: n decimal places.
    const int places = -exponent;
    uint64_t digits = mantissa;
    for (int i = 0; i < places; ++i) {
        if (digits >= SEVENTEEN_DIGITS_LIMIT / 5) return nullptr;
        digits *= 5;
    }
    char number[JSON_NUMBER_TEXT_SIZE];
    const int count = static_cast<int>(std::to_chars(number, number + sizeof number, digits).ptr - number);
    const int decimalExponent = count - 1 - places;
    char* at = text;
    if (std::signbit(value)) *at++ = '-';
    if (decimalExponent < FIXED_FORM_LOWEST_EXPONENT) {
        *at++ = number[0];
        if (count > 1) {
            *at++ = '.';
            at = std::copy(number + 1, number + count, at);
        }
        // Seventeen digits hold at most 24 places (5^24 < 10^17 < 5^25),
        // so the exponent is between -5 and -8: one digit, written as two.
        *at++ = 'e';
        *at++ = '-';
        *at++ = '0';
        *at++ = static_cast<char>('0' - decimalExponent);
        return at;
    }
    if (decimalExponent >= 0) {
        at = std::copy(number, number + decimalExponent + 1, at);
        *at++ = '.';
        return std::copy(number + decimalExponent + 1, number + count, at);
    }
    *at++ = '0';
    *at++ = '.';
    for (int i = -1; i > decimalExponent; --i) *at++ = '0';
    return std::copy(number, number + count, at);
}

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
    } else if ((last = WriteExactFraction(value, text)) != nullptr) {
        plain = false;  // it has a point, or an exponent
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
