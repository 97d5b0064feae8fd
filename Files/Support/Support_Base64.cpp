#include "Files/Support/Support_Base64.h"
#include "Files/Base/ErrorHook.h"
#include "Platform/MemoryManager.h"
#include <cstdint>
#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kHexDigits[] = "0123456789ABCDEF";

int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsUnreserved(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
}

}  // namespace

int Base64_Encode(const void* source, int length, char* output, int outputSize) {
    if (length < 0 || (length > 0 && source == nullptr)) length = 0;
    const int64_t encoded = 4 * ((int64_t{length} + 2) / 3);
    if (output == nullptr || encoded + 1 > outputSize) {
        ErrorHook_Report("base64_encode:: error too small a buffer passed in to base64_encode, encoded size %d, buffer size %d\n",
                            static_cast<int>(encoded), outputSize);
        if (output != nullptr && outputSize > 0) output[0] = '\0';
        return -1;
    }
    const auto* in = static_cast<const uint8_t*>(source);
    char* out = output;
    for (int i = 0; i < length; i += 3) {
        const int remaining = length - i;
        const uint32_t group = uint32_t{in[i]} << 16 | (remaining > 1 ? uint32_t{in[i + 1]} << 8 : 0) | (remaining > 2 ? in[i + 2] : 0);
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = remaining > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        *out++ = remaining > 2 ? kAlphabet[group & 63] : '=';
    }
    *out = '\0';
    return static_cast<int>(out - output);
}

int Base64_Decode(const char* text, int outputSize, void* output, bool terminate) {
    if (text == nullptr || output == nullptr || outputSize <= 0) return 0;
    auto* out = static_cast<uint8_t*>(output);
    // With terminate set the final byte is kept for the NUL.
    const int limit = terminate ? outputSize - 1 : outputSize;
    int written = 0;
    auto put = [&](uint8_t byte) {
        if (written < limit) out[written++] = byte;
    };
    uint32_t group = 0;
    int gathered = 0;
    for (const char* p = text; *p != '\0' && *p != '='; ++p) {
        const int sextet = SextetOf(*p);
        if (sextet < 0) break;
        group = group << 6 | static_cast<uint32_t>(sextet);
        if (++gathered == 4) {
            put(static_cast<uint8_t>(group >> 16));
            put(static_cast<uint8_t>(group >> 8));
            put(static_cast<uint8_t>(group));
            group = 0;
            gathered = 0;
        }
    }
    if (gathered >= 2) {
        group <<= 6 * (4 - gathered);
        put(static_cast<uint8_t>(group >> 16));
        if (gathered == 3) put(static_cast<uint8_t>(group >> 8));
    }
    if (terminate) out[written] = 0;
    return written;
}

int Base64_DecodedLength(const char* text) {
    if (text == nullptr || text[0] == '\0') return 0;
    const int64_t n = static_cast<int64_t>(std::strlen(text));
    const int64_t lastBlock = (n - 1) & ~int64_t{3};
    int64_t count = 3 * lastBlock / 4;
    for (int64_t i = lastBlock + 1; i < n && text[i] != '=' && SextetOf(text[i]) >= 0; ++i) ++count;
    return static_cast<int>(count);
}

char* URL_Encode(const char* text) {
    if (text == nullptr || text[0] == '\0') return nullptr;
    size_t size = 1;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p; ++p) size += IsUnreserved(*p) ? 1 : 3;
    auto* result = static_cast<char*>(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
    if (result == nullptr) return nullptr;
    char* out = result;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p; ++p) {
        if (IsUnreserved(*p)) {
            *out++ = static_cast<char>(*p);
        } else {
            *out++ = '%';
            *out++ = kHexDigits[*p >> 4];
            *out++ = kHexDigits[*p & 15];
        }
    }
    *out = '\0';
    return result;
}

char* StripQuotes(char* text) {
    if (text == nullptr) return nullptr;
    for (char* p = text; *p; ++p) {
        if (*p == '"') *p = ' ';
    }
    return text;
}
