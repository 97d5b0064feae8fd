/*
 * Checks a streamed sound's name part by part, taking both slashes as separators, before
 * LoadSave_GetBundlePath writes the path into the caller's buffer; a nonzero result from that call
 * gives false too.
 */
#include "Files/Sound/Audio_StreamPath.h"

#include <cstring>

#include "Files/IO/Linux/LoadSave.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsSafeRelativeName(const char* name) {
    const size_t length = std::strlen(name);
    if (length == 0 || length >= AUDIO_PATH_BYTES || IsSeparator(name[0])) return false;
    const char* part = name;
    for (const char* p = name;; ++p) {
        // The terminator ends a part as a separator does, so "music/" fails on its empty last
        // part.
        if (*p != '\0' && !IsSeparator(*p)) continue;
        const size_t partLength = static_cast<size_t>(p - part);
        if (partLength == 0 || (partLength == 2 && part[0] == '.' && part[1] == '.')) return false;
        if (*p == '\0') return true;
        part = p + 1;
    }
}

}  // namespace

bool Audio_StreamBundlePath(const char* name, char (&out)[AUDIO_PATH_BYTES]) {
    std::memset(out, 0, sizeof out);
    if (name == nullptr || !IsSafeRelativeName(name)) return false;
    return LoadSave_GetBundlePath(out, name) == 0;
}
