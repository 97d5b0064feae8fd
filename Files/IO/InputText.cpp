#include "Files/IO/InputText.h"

size_t InputText_EncodeUtf8(int32_t cp, char* out) {
    auto* o = reinterpret_cast<unsigned char*>(out);
    if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    if (cp < 0x80) {
        o[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        o[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        o[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        o[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        o[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    o[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
    o[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    o[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    o[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
}

int32_t InputText_DecodeUtf8(const char* text, size_t* length) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    int extra = 0;
    int32_t value = s[0];
    if ((s[0] & 0xE0) == 0xC0) {
        extra = 1;
        value = s[0] & 0x1F;
    } else if ((s[0] & 0xF0) == 0xE0) {
        extra = 2;
        value = s[0] & 0x0F;
    } else if ((s[0] & 0xF8) == 0xF0) {
        extra = 3;
        value = s[0] & 0x07;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((s[i] & 0xC0) != 0x80) {  // cut short or not a continuation
            *length = 1;
            return s[0];
        }
        value = (value << 6) | (s[i] & 0x3F);
    }
    *length = static_cast<size_t>(extra) + 1;
    return value;
}
