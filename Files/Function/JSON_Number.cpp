#include "Files/Function/JSON_Number.h"

#include <json-c/json.h>
#include <json-c/printbuf.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Integral values below this have at most 15 digits, so "%.17g" writes
// them in full without an exponent: their digits are written directly.
constexpr double DIRECT_INTEGER_LIMIT = 1e15;

constexpr uint64_t TEN_TO_16 = 10000000000000000ull;
constexpr uint64_t TEN_TO_17 = 100000000000000000ull;
// Below 10^-4 "%g" turns to the exponent form.
constexpr int FIXED_FORM_LOWEST_EXPONENT = -4;
// The decimal exponents whose seventeen digits are rounded here in 128-bit
// integers: the value's mantissa times 5^(16 - exponent) stays below 2^102.
constexpr int ROUNDED_LOWEST_EXPONENT = -5;
constexpr int ROUNDED_HIGHEST_EXPONENT = 14;

// value = mantissa * 2^exponent, the mantissa without its trailing zero bits.
struct BinaryParts {
    uint64_t mantissa = 0;
    int exponent = 0;
};

BinaryParts PartsOf(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    BinaryParts parts{bits & ((uint64_t{1} << 52) - 1), -1074};
    if (biased != 0) {
        parts.mantissa |= uint64_t{1} << 52;
        parts.exponent = biased - 1075;
    }
    if (parts.mantissa != 0) {
        const int shift = std::countr_zero(parts.mantissa);
        parts.mantissa >>= shift;
        parts.exponent += shift;
    }
    return parts;
}

// Writes a fraction, digits (no trailing zeros) times
// 10^(decimalExponent - count + 1), as "%g" does: the fixed form from 10^-4
// up, else the exponent form, whose exponent is two digits here (callers stay
// above 10^-10). Seventeen digits always show some of a double's fraction:
// its step is more than half of the seventeenth digit, so digits go past the
// point.
char* WriteSignificant(uint64_t digits, int decimalExponent, bool negative, char* text) {
    char* const end = text + JSON_NUMBER_TEXT_SIZE;
    char* at = text;
    if (negative) *at++ = '-';
    if (decimalExponent < FIXED_FORM_LOWEST_EXPONENT) {
        // The digits one place on, then the first moved in front of the point.
        char* last = std::to_chars(at + 1, end, digits).ptr;
        at[0] = at[1];
        if (last - at > 2) {
            at[1] = '.';
            at = last;
        } else {
            ++at;
        }
        *at++ = 'e';
        *at++ = '-';
        *at++ = static_cast<char>('0' - decimalExponent / 10);
        *at++ = static_cast<char>('0' - decimalExponent % 10);
        return at;
    }
    if (decimalExponent >= 0) {
        // The digits, then those after the point moved on to make room for it.
        char* last = std::to_chars(at, end, digits).ptr;
        char* point = at + decimalExponent + 1;
        std::memmove(point + 1, point, static_cast<size_t>(last - point));
        *point = '.';
        return last + 1;
    }
    *at++ = '0';
    *at++ = '.';
    at = std::fill_n(at, -decimalExponent - 1, '0');
    return std::to_chars(at, end, digits).ptr;
}

// A fraction whose exact decimal expansion has at most seventeen significant
// digits (halves, quarters, eighths ... of moderate numbers, as games store
// them): "%.17g" writes those digits as they are. Null for other values.
char* WriteExactFraction(double value, char* text) {
    const BinaryParts parts = PartsOf(value);
    if (parts.mantissa == 0 || parts.exponent >= 0) return nullptr;
    // mantissa * 2^-n is (mantissa * 5^n) * 10^-n: n decimal places. Below
    // 10^17 there are at most 24 places (5^24 < 10^17 < 5^25).
    const int places = -parts.exponent;
    uint64_t digits = parts.mantissa;
    for (int i = 0; i < places; ++i) {
        if (digits >= TEN_TO_17 / 5) return nullptr;
        digits *= 5;
    }
    int count = 1;
    for (uint64_t rest = digits; rest >= 10; rest /= 10) ++count;
    return WriteSignificant(digits, count - 1 - places, std::signbit(value), text);
}

// The value times 10^scale rounded to an integer as "%.17g" rounds (to
// nearest, ties to even); the value is mantissa * 2^exponent with a negative
// exponent, and the product fits in 128 bits.
constexpr int ROUNDED_HIGHEST_SCALE = 16 - ROUNDED_LOWEST_EXPONENT;

constexpr auto POWERS_OF_FIVE = [] {
    std::array<uint64_t, ROUNDED_HIGHEST_SCALE + 1> powers{};
    powers[0] = 1;
    for (size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 5;
    return powers;
}();

uint64_t RoundedScaled(const BinaryParts& parts, int scale) {
    const unsigned __int128 product = static_cast<unsigned __int128>(parts.mantissa) * POWERS_OF_FIVE[scale];
    // times 2^scale, then 2^exponent: a right shift by -(exponent + scale).
    const int shift = -(parts.exponent + scale);
    if (shift <= 0) return static_cast<uint64_t>(product << -shift);
    const unsigned __int128 one = 1;
    const unsigned __int128 rest = product & ((one << shift) - 1);
    const unsigned __int128 half = one << (shift - 1);
    uint64_t rounded = static_cast<uint64_t>(product >> shift);
    if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
    return rounded;
}

// Any other value between 10^-5 and 10^15: its seventeen digits are rounded
// from the exact binary value. Null outside that range.
char* WriteRoundedFraction(double value, char* text) {
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-5 && magnitude < 1e15)) return nullptr;
    const BinaryParts parts = PartsOf(value);
    if (parts.exponent >= 0) return nullptr;
    // The value is at least 2^power, so at least 10^(power * log10(2)): a
    // first guess at its decimal exponent, one short at most.
    const int power = parts.exponent + 63 - std::countl_zero(parts.mantissa);
    int decimalExponent = (power * 78913) >> 18;
    uint64_t digits = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (decimalExponent < ROUNDED_LOWEST_EXPONENT || decimalExponent > ROUNDED_HIGHEST_EXPONENT) return nullptr;
        digits = RoundedScaled(parts, 16 - decimalExponent);
        if (digits >= TEN_TO_17) {
            ++decimalExponent;
        } else if (digits < TEN_TO_16) {
            --decimalExponent;
        } else {
            while (digits % 10 == 0) digits /= 10;
            return WriteSignificant(digits, decimalExponent, std::signbit(value), text);
        }
    }
    return nullptr;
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
    } else if ((last = WriteExactFraction(value, text)) != nullptr ||
               (last = WriteRoundedFraction(value, text)) != nullptr) {
        plain = false;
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
