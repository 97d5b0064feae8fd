// Reading a map from its text: the hexadecimal stream of versions 401 to 403,
// or the older plain records ("F:key:value" with hex-coded keys and values).
#include <cstring>

#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSTables.h"
#include "Files/Support/Support_DSText.h"
#include "Files/Support/Support_Hex.h"
#include "Platform/MemoryManager.h"

namespace {
bool IsTerminator(char c) { return c == ',' || c == ':' || c == '\0'; }

int NibbleOf(char c) { return Hex_IsDigit(c) ? Hex_ValueOf(c) : 0; }

// A field of hex digits as a string: its digit count halved gives the bytes.
void StringField(RValue* out, const char* field, size_t digits) {
    const size_t bytes = digits / 2;
    char* text = static_cast<char*>(MemoryManager::Alloc(bytes + 1, __FILE__, __LINE__, true));
    for (size_t i = 0; text && i < bytes; ++i)
        text[i] = static_cast<char>(NibbleOf(field[2 * i]) << 4 | NibbleOf(field[2 * i + 1]));
    DS_InitString(out, text ? text : "");
    MemoryManager::Free(text);
}

// A field of up to 8 hex pairs as the bytes of a double, most significant
// first; pairs beyond the eighth are ignored.
void RealField(RValue* out, const char* field, size_t digits) {
    uint64_t bits = 0;
    const size_t pairs = digits / 2 < 8 ? digits / 2 : 8;
    for (size_t i = 0; i < pairs; ++i) {
        const uint64_t byte = static_cast<uint64_t>(NibbleOf(field[2 * i]) << 4 | NibbleOf(field[2 * i + 1]));
        bits |= byte << (56 - 8 * i);
    }
    double real;
    std::memcpy(&real, &bits, sizeof real);
    RValue_InitReal(out, real);
}

void Field(RValue* out, const char* field, size_t digits, bool isString) {
    if (isString)
        StringField(out, field, digits);
    else
        RealField(out, field, digits);
}
}  // namespace

bool CDS_Map::ReadFromString(const char* text) {
    Clear();
    if (!text || text[0] == '\0' || text[1] == '\0') return false;
    if (text[1] == ':') {
        size_t p = 0;
        while (text[p] != '\0') {
            const int flag = text[p] - '0';
            ++p;
            if (text[p] == '\0') break;
            ++p;  // separator
            const size_t keyStart = p;
            while (!IsTerminator(text[p])) ++p;
            const size_t keyEnd = p;
            size_t valueStart = p;
            size_t valueEnd = p;
            if (text[p] != '\0') {
                valueStart = ++p;
                while (!IsTerminator(text[p])) ++p;
                valueEnd = p;
            }
            RValue key;
            RValue value;
            Field(&key, text + keyStart, keyEnd - keyStart, (flag & 1) != 0);
            Field(&value, text + valueStart, valueEnd - valueStart, (flag & 2) != 0);
            DS_NeedProxy(proxy, DSKIND_MAP, this, &key, &value);
            Append(&key, &value, HashKey(&key));
            RValue_Free(&key);
            RValue_Free(&value);
            if (text[p] == '\0' || text[p + 1] == '\0') break;
            ++p;
        }
        return true;
    }
    CStream stream;
    int32_t mode = 0;
    if (!DS_OpenText(text, stream, DS_VERSION_MAP, false, &mode)) return false;
    const int32_t count = static_cast<int32_t>(stream.ReadInteger());
    if (!DS_CountPlausible(stream, count)) return false;
    RValue key;
    RValue value;
    RValue_InitUndefined(&key);
    RValue_InitUndefined(&value);
    for (int32_t i = 0; i < count; ++i) {
        ReadValue(&key, &stream, mode);
        ReadValue(&value, &stream, mode);
        Add(&key, &value);
    }
    RValue_Free(&key);
    RValue_Free(&value);
    return true;
}
