/*
 * Decodes, encodes, compares and searches UTF-8 text one code point at a time. UTF8_Decode is the
 * centre: peeking, stepping and the comparisons go through it, and the searches build on those. It
 * returns 0 at the terminator without moving, which is what ends the loops. No state is kept
 * between calls, and callers must pass non-null, terminated text.
 */
#include "Files/Support/Support_UTF8.h"
#include <cstdint>
#include <cstring>
#include <cwctype>

namespace {

// Bytes that cannot start a character still get a length: 0x80 gives 2, 0xA0 and 0xF8 give 3.
int LeadLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xF8) == 0xF0) return 4;
    return (lead & 0x20) ? 3 : 2;
}

// Takes up to count continuation bytes after the lead; a terminator ends
// the sequence early and is not stepped over. Missing bytes count as zero.
int TakeContinuation(const uint8_t** p, int count, int value) {
    for (int i = 0; i < count; ++i) {
        uint8_t b = **p;
        if (b == 0) {
            // Shifts in zeros for the missing bytes: E2 82 and then the terminator gives 0x2 to
            // 0x82 to 0x2080. The pointer stays on the terminator, so the next decode returns 0.
            value <<= 6 * (count - i);
            break;
        }
        value = (value << 6) | (b & 0x3F);
        ++*p;
    }
    return value;
}

bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

int UTF8_Decode(const char** text) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*text);
    uint8_t lead = *p;
    if (lead == 0) return 0;
    ++p;
    int value;
    switch (LeadLength(lead)) {
        case 1: value = lead; break;
        case 4: value = TakeContinuation(&p, 3, lead & 0x07); break;
        case 3: value = TakeContinuation(&p, 2, lead & 0x0F); break;
        default: value = TakeContinuation(&p, 1, lead & 0x1F); break;
    }
    *text = reinterpret_cast<const char*>(p);
    return value;
}

int UTF8_Peek(const char* text) { return UTF8_Decode(&text); }

void UTF8_Next(const char** text) { UTF8_Decode(text); }

int UTF8_SequenceLength(const char* text) { return LeadLength(static_cast<uint8_t>(*text)); }

// Writes no terminator; the buffer needs room for up to 4 bytes.
int UTF8_EncodeToBuffer(char* buffer, int codePoint) {
    char* out = buffer;
    UTF8_Encode(&out, codePoint);
    return static_cast<int>(out - buffer);
}

// The unsigned cast sends negative values to the 4-byte form. As an example, 0x20AC becomes E2 82
// AC.
void UTF8_Encode(char** out, int codePoint) {
    uint32_t c = static_cast<uint32_t>(codePoint);
    uint8_t* p = reinterpret_cast<uint8_t*>(*out);
    if (c < 0x80) {
        *p++ = static_cast<uint8_t>(c);
    } else if (c < 0x800) {
        *p++ = static_cast<uint8_t>(0xC0 | ((c >> 6) & 0x1F));
        *p++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else if (c <= 0xFFFF) {
        *p++ = static_cast<uint8_t>(0xE0 | ((c >> 12) & 0x0F));
        *p++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else {
        *p++ = static_cast<uint8_t>(0xF0 | ((c >> 18) & 0x07));
        *p++ = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
        *p++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    }
    *out = reinterpret_cast<char*>(p);
}

// These limits must match the branches of UTF8_Encode, or buffers sized by them would not fit.
int UTF8_EncodedLength(int codePoint) {
    uint32_t c = static_cast<uint32_t>(codePoint);
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c <= 0xFFFF) return 3;
    return 4;
}

// Counts the bytes that are not continuation bytes, without decoding. On malformed text this can
// differ from the number of UTF8_Decode steps: E2 41 counts as 2 but decodes in one step.
int UTF8_Length(const char* text) {
    int count = 0;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p; ++p) {
        if (!IsContinuation(*p)) ++count;
    }
    return count;
}

int UTF8_Compare(const char* a, const char* b) {
    for (;;) {
        int ca = UTF8_Decode(&a);
        int cb = UTF8_Decode(&b);
        if (ca != cb || ca == 0) return ca - cb;
    }
}

// Lower case decides only whether the characters match; the result is the difference of the
// unfolded code points.
int UTF8_CompareNoCase(const char* a, const char* b) {
    for (;;) {
        int ca = UTF8_Decode(&a);
        int cb = UTF8_Decode(&b);
        if (ca == 0 || std::towlower(static_cast<wint_t>(ca)) != std::towlower(static_cast<wint_t>(cb))) return ca - cb;
    }
}

int UTF8_CompareN(const char* a, const char* b, int count) {
    for (;;) {
        int ca = UTF8_Decode(&a);
        int cb = UTF8_Decode(&b);
        // Tested after decoding, so one character is compared even for a count of 0.
        if (ca == 0 || count < 2) return ca - cb;
        --count;
        if (ca != cb) return ca - cb;
    }
}

// An empty part yields null, because UTF8_CompareN still compares one character.
const char* UTF8_Find(const char* text, const char* part) {
    int partLength = UTF8_Length(part);
    int textLength = UTF8_Length(text);
    const char* position = text;
    for (int i = 0; i < textLength; ++i) {
        if (UTF8_CompareN(position, part, partLength) == 0) return position;
        UTF8_Next(&position);
    }
    return nullptr;
}

const char* UTF8_FindLast(const char* text, char c1, char c2) {
    // Sign extension makes a byte of 0x80 and up negative, so it matches no code point.
    const int wanted1 = static_cast<signed char>(c1);
    const int wanted2 = static_cast<signed char>(c2);
    // The search starts on the terminator itself, so a wanted character of 0 finds the end of the
    // text.
    const char* p = text + std::strlen(text);
    for (;;) {
        int c = UTF8_Peek(p);
        if (c == wanted1 || c == wanted2) return p;
        if (p == text) return nullptr;
        // Steps back over continuation bytes to a lead byte, but never before the start of the
        // text.
        do {
            --p;
        } while (p > text && IsContinuation(static_cast<uint8_t>(*p)));
    }
}

// Also accepts zero-width characters such as 0x200B and 0xFEFF; the terminator is not a space.
bool UTF8_IsSpace(const char* text) {
    int c = UTF8_Peek(text);
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20) return true;
    switch (c) {
        case 0x85: case 0xA0: case 0x1680: case 0x180E: case 0x2028: case 0x2029:
        case 0x202F: case 0x205F: case 0x2060: case 0x3000: case 0xFEFF:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200D;
    }
}

char* StrCopy(char* destination, const char* text) { return std::strcpy(destination, text); }
