/*
 * Splits file names and lists the files that match a pattern. The listing globs both patterns in
 * turn and shares one iconv converter and one scratch buffer between them, handing names to the
 * callback one at a time. The splitting helpers return new blocks, with an empty text for a null
 * path.
 */
#include "Files/IO/Linux/LoadSaveFileNames.h"
#include "Files/Support/Support_UTF8.h"
#include "Platform/MemoryManager.h"
#include <cstdlib>
#include <cstring>
#include <glob.h>
#include <iconv.h>

namespace {

char* Copy(const char* text, size_t length) {
    // No terminator is copied: the extra byte relies on Alloc giving zeroed memory when its last
    // argument is true.
    auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, true));
    if (copy != nullptr && length > 0) std::memcpy(copy, text, length);
    return copy;
}

const char* AfterLastSeparator(const char* path) {
    const char* separator = UTF8_FindLast(path, '/', '\\');
    return separator != nullptr ? separator + 1 : path;
}

// The character set named in LANG after its '.', UTF-8 when there is none.
iconv_t OpenLocaleConverter() {
    char charset[64] = "UTF-8";
    const char* lang = std::getenv("LANG");
    const char* dot = lang != nullptr ? std::strchr(lang, '.') : nullptr;
    if (dot != nullptr && dot[1] != '\0') {
        // An "@" modifier is not part of the set's name: "de_DE.ISO-8859-1@euro" gives
        // "ISO-8859-1".
        size_t n = std::strcspn(dot + 1, "@");
        if (n >= sizeof charset) n = sizeof charset - 1;
        std::memcpy(charset, dot + 1, n);
        charset[n] = '\0';
    }
    return iconv_open("UTF-8", charset);
}

void AddMatches(FileFindAdd add, void* list, const char* pattern, iconv_t converter, char* scratch, size_t scratchSize) {
    if (pattern == nullptr) return;
    glob_t found{};
    if (glob(pattern, 0, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; ++i) {
            char* in = const_cast<char*>(AfterLastSeparator(found.gl_pathv[i]));
            size_t inLeft = std::strlen(in);
            // Room for three output bytes per input byte, capped to leave one for the terminator:
            // a 10-byte name may use 33 bytes, a 3000-byte one 8191.
            size_t outLeft = inLeft * 3 + 3;
            if (outLeft >= scratchSize) outLeft = scratchSize - 1;
            char* out = scratch;
            if (converter != reinterpret_cast<iconv_t>(-1)) {
                // The converter is shared by the matches, so shift state left by the previous name
                // is cleared first.
                iconv(converter, nullptr, nullptr, nullptr, nullptr);
                // On bytes it cannot convert, iconv stops with out after the last converted
                // character, so the name is cut there.
                iconv(converter, &in, &inLeft, &out, &outLeft);
            } else {
                const size_t n = inLeft < outLeft ? inLeft : outLeft;
                std::memcpy(out, in, n);
                out += n;
            }
            *out = '\0';
            // scratch is overwritten by the next match and freed at the end, so add must copy a
            // name it keeps.
            add(list, scratch);
        }
    }
    globfree(&found);
}

}  // namespace

char* File_GetDrive(const char* path) { return path != nullptr ? Copy(path, std::strlen(path)) : Copy("", 0); }

char* File_GetName(const char* path) {
    if (path == nullptr) return Copy("", 0);
    const char* name = AfterLastSeparator(path);
    return Copy(name, std::strlen(name));
}

char* File_GetExtension(const char* path) {
    const char* dot = path != nullptr ? std::strrchr(path, '.') : nullptr;
    return dot != nullptr ? Copy(dot, std::strlen(dot)) : Copy("", 0);
}

void File_FindMatches(FileFindAdd add, void* list, const char* bundlePattern, const char* savePattern) {
    if (add == nullptr) return;
    constexpr size_t kScratchSize = 8192;
    auto* scratch = static_cast<char*>(MemoryManager::Alloc(kScratchSize, __FILE__, __LINE__, true));
    if (scratch == nullptr) return;
    iconv_t converter = OpenLocaleConverter();
    AddMatches(add, list, bundlePattern, converter, scratch, kScratchSize);
    AddMatches(add, list, savePattern, converter, scratch, kScratchSize);
    if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
    MemoryManager::Free(scratch);
}
