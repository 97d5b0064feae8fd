// Digests and base64 of script texts and files. The "unicode" digests hash
// the text as 16-bit little-endian units, as the text would be held by a
// system that keeps strings in UTF-16: one unit for a character below
// U+10000, two for one above (its low 16 bits, then the bits above them).
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/Function_Platform.h"
#include "Files/Function/Function_String.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveLocate.h"
#include "Files/Support/Support_Base64.h"
#include "Files/Support/Support_MD5.h"
#include "Files/Support/Support_SHA1.h"
#include "Files/Support/Support_UTF8.h"
#include "Platform/MemoryManager.h"

namespace {

using Args = RValue*;

struct MD5Digest {
    MD5Context context;
    MD5Digest() { MD5_Init(&context); }
    void Update(const void* bytes, uint32_t length) { MD5_Update(&context, bytes, length); }
    std::string Hex() {
        MD5_Final(&context);
        char text[33];
        for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", context.digest[i]);
        return text;
    }
};

struct SHA1Digest {
    SHA1Context context;
    SHA1Digest() { SHA1_Reset(&context); }
    void Update(const void* bytes, uint32_t length) { SHA1_Input(&context, bytes, length); }
    std::string Hex() {
        SHA1_Result(&context);
        char text[41];
        for (int i = 0; i < 5; ++i) std::snprintf(text + 8 * i, 9, "%08x", context.Intermediate_Hash[i]);
        return text;
    }
};

// Longer inputs go to the digest in pieces a single update takes.
template <typename Digest>
void UpdateLong(Digest& digest, const uint8_t* bytes, size_t length) {
    while (length > 0) {
        const uint32_t piece = length > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(length);
        digest.Update(bytes, piece);
        bytes += piece;
        length -= piece;
    }
}

template <typename Digest>
std::string Utf8Digest(const char* text) {
    Digest digest;
    UpdateLong(digest, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
    return digest.Hex();
}

// The text decoded as UTF-8 (never validated: each byte is taken by its top
// bits, so a lone surrogate's three bytes give its one unit) and hashed as
// 16-bit units, a block of units at a time.
template <typename Digest>
std::string UnicodeDigest(const char* text) {
    Digest digest;
    uint8_t block[4096];
    size_t used = 0;
    auto put = [&](uint32_t unit) {
        block[used++] = static_cast<uint8_t>(unit);
        block[used++] = static_cast<uint8_t>(unit >> 8);
        if (used == sizeof block) {
            digest.Update(block, static_cast<uint32_t>(used));
            used = 0;
        }
    };
    const char* p = text;
    while (*p != '\0') {
        const auto c = static_cast<uint32_t>(UTF8_Decode(&p));
        if (c == 0) break;
        put(c & 0xFFFF);
        if (c >= 0x10000) put(c >> 16);
    }
    if (used > 0) digest.Update(block, static_cast<uint32_t>(used));
    return digest.Hex();
}

// A save-area file read in pieces as it is, a bundle file whole; false when
// neither has a readable regular file of that name, or a read fails.
template <typename Digest>
bool FileDigest(const char* name, std::string* hex) {
    char path[LOADSAVE_PATH_SIZE];
    Digest digest;
    switch (LoadSave_LocateRegularFile(name, path, sizeof path)) {
    case FileRoot::SaveArea: {
        FILE* file = std::fopen(path, "rb");
        if (file == nullptr) return false;
        uint8_t piece[2048];
        size_t n = 0;
        while ((n = std::fread(piece, 1, sizeof piece, file)) > 0) digest.Update(piece, static_cast<uint32_t>(n));
        const bool failed = std::ferror(file) != 0;
        std::fclose(file);
        if (failed) return false;
        break;
    }
    case FileRoot::Bundle: {
        uint32_t size = 0;
        uint8_t* bytes = LoadSave_ReadFile(path, &size);
        if (bytes == nullptr) return false;
        digest.Update(bytes, size);
        MemoryManager::Free(bytes);
        break;
    }
    case FileRoot::Nowhere: return false;
    }
    *hex = digest.Hex();
    return true;
}

template <typename Digest>
void F_FileDigest(RValue& result, CInstance*, CInstance*, int, Args a) {
    std::string hex;
    RValue_InitString(&result, FileDigest<Digest>(Arg_GetString(a, 0), &hex) ? hex.c_str() : "");
}

void F_MD5StringUnicode(RValue& result, CInstance*, CInstance*, int, Args a) {
    RValue_InitString(&result, UnicodeDigest<MD5Digest>(Arg_GetString(a, 0)).c_str());
}
void F_MD5StringUTF8(RValue& result, CInstance*, CInstance*, int, Args a) {
    RValue_InitString(&result, Utf8Digest<MD5Digest>(Arg_GetString(a, 0)).c_str());
}
void F_SHA1StringUnicode(RValue& result, CInstance*, CInstance*, int, Args a) {
    RValue_InitString(&result, UnicodeDigest<SHA1Digest>(Arg_GetString(a, 0)).c_str());
}
void F_SHA1StringUTF8(RValue& result, CInstance*, CInstance*, int, Args a) {
    RValue_InitString(&result, Utf8Digest<SHA1Digest>(Arg_GetString(a, 0)).c_str());
}

// The text's bytes up to its terminator, encoded.
void F_Base64Encode(RValue& result, CInstance*, CInstance*, int, Args a) {
    const char* text = Arg_GetString(a, 0);
    const size_t length = std::strlen(text);
    const uint64_t encoded = 4 * ((uint64_t{length} + 2) / 3);
    // The limit on strings keeps the buffer within what the encoder counts.
    if (!String_FitsOrReport(encoded) || encoded >= INT_MAX) return;
    std::string out(encoded + 1, '\0');
    const int written = Base64_Encode(text, static_cast<int>(length), out.data(), static_cast<int>(out.size()));
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    String_SetResult(result, out);
}

// Decoded into floor(3n / 4) + 4 bytes and ended with a zero, so the result
// stops at the first zero byte the text decodes to.
void F_Base64Decode(RValue& result, CInstance*, CInstance*, int, Args a) {
    const char* text = Arg_GetString(a, 0);
    // A script text is shorter than 2^31 bytes, so this stays below INT_MAX.
    const size_t size = 3 * std::strlen(text) / 4 + 4;
    std::string out(size, '\0');
    Base64_Decode(text, static_cast<int>(size), out.data(), true);
    RValue_InitString(&result, out.c_str());
}

constexpr BuiltinTableEntry HASH_BUILTINS[] = {
    {"base64_encode", F_Base64Encode, 1},
    {"base64_decode", F_Base64Decode, 1},
    {"md5_string_unicode", F_MD5StringUnicode, 1},
    {"md5_string_utf8", F_MD5StringUTF8, 1},
    {"md5_file", F_FileDigest<MD5Digest>, 1},
    {"sha1_string_unicode", F_SHA1StringUnicode, 1},
    {"sha1_string_utf8", F_SHA1StringUTF8, 1},
    {"sha1_file", F_FileDigest<SHA1Digest>, 1},
};

}  // namespace

void Hash_RegisterBuiltins() { Builtin_RegisterTable(HASH_BUILTINS); }
