/*
 * Works on paths purely as text: dot segments are removed in place, and text is appended to a
 * fixed buffer under a bound check. The file system is not asked, so a link in a path goes
 * unnoticed here.
 */
#include "Files/IO/Linux/LoadSaveSandbox.h"
#include <cstring>

namespace {

bool IsDotSegment(const char* segment, size_t length) {
    return (length == 1 && segment[0] == '.') || (length == 2 && segment[0] == '.' && segment[1] == '.');
}

bool HasDotSegment(const char* path) {
    const char* p = path;
    while (*p) {
        const char* segment = p;
        while (*p && *p != '/') ++p;
        if (IsDotSegment(segment, static_cast<size_t>(p - segment))) return true;
        if (*p) ++p;
    }
    return false;
}

}  // namespace

bool LoadSave_ResolveDots(char* path) {
    // A path without dot segments is left exactly as it is, so "a//b" keeps both slashes while
    // "a//./b" becomes "a/b".
    if (!HasDotSegment(path)) return true;
    const size_t length = std::strlen(path);
    const bool trailingSlash = length > 0 && path[length - 1] == '/';
    const size_t root = (path[0] == '/') ? 1 : 0;
    size_t written = root;
    const char* in = path + root;
    const char* const end = path + length;
    // Every segment kept is written followed by '/'; the writer never gets
    // ahead of the reader, so the work is done in place.
    while (in < end) {
        const char* segment = in;
        while (in < end && *in != '/') ++in;
        const size_t n = static_cast<size_t>(in - segment);
        if (in < end) ++in;
        if (n == 0 || (n == 1 && segment[0] == '.')) continue;
        if (n == 2 && segment[0] == '.' && segment[1] == '.') {
            if (written == root) return false;
            // Drops the kept segment's closing '/' first, then its letters. For "/a/../b" written
            // goes 3, 2, 1, so b lands at index 1 and the result is "/b".
            --written;
            while (written > root && path[written - 1] != '/') --written;
            continue;
        }
        std::memmove(path + written, segment, n);
        written += n;
        path[written++] = '/';
    }
    if (written > root && !trailingSlash) --written;
    path[written] = '\0';
    return true;
}

bool LoadSave_Append(char* out, size_t capacity, size_t* used, const char* text) {
    const size_t n = std::strlen(text);
    // The extra byte is the terminator's: with capacity 8 and 4 used, three characters fit and
    // four do not. A refusal changes nothing.
    if (*used + n + 1 > capacity) return false;
    std::memcpy(out + *used, text, n + 1);
    *used += n;
    return true;
}
