#pragma once
// Character stepping of script strings: the lead byte alone decides a
// character's length (below 0x80 one byte, 11110xxx four, any other with bit
// 0x20 three, else two), nothing after it is validated, and no step ever
// jumps over the terminating zero byte.
#include <cstddef>
#include <cstdint>

inline int String_LeadLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xF8) == 0xF0) return 4;
    return (lead & 0x20) ? 3 : 2;
}

// The start of the next character; p itself at the terminator.
inline const char* String_NextChar(const char* p) {
    unsigned char lead = static_cast<unsigned char>(*p);
    if (lead == 0) return p;
    ++p;
    for (int i = String_LeadLength(lead) - 1; i > 0 && *p != 0; --i) ++p;
    return p;
}

// Steps over up to n characters, stopping at the terminator; *stepped (when
// given) receives how many were stepped over.
inline const char* String_SkipChars(const char* p, int64_t n, int64_t* stepped = nullptr) {
    int64_t done = 0;
    while (done < n && *p != 0) {
        p = String_NextChar(p);
        ++done;
    }
    if (stepped) *stepped = done;
    return p;
}

// The start of the character before p, never before `begin`.
inline const char* String_PrevChar(const char* begin, const char* p) {
    if (p <= begin) return begin;
    --p;
    while (p > begin && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) --p;
    return p;
}

// Bytes minus continuation bytes (10xxxxxx).
inline int64_t String_CharCount(const char* text, size_t bytes) {
    int64_t continuation = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < bytes; ++i) continuation += (p[i] & 0xC0) == 0x80;
    return static_cast<int64_t>(bytes) - continuation;
}
