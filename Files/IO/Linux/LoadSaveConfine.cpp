/*
 * Decides whether a real path stays inside the save area, and removes directory trees without
 * walking out of them. The check tests the path one component at a time with lstat, while the
 * removal works through directory descriptors, so names are looked up in a directory that is
 * already open.
 */
#include "Files/IO/Linux/LoadSaveConfine.h"
#include "Files/IO/Linux/LoadSave.h"
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Deeper trees are left standing rather than holding a descriptor per level.
constexpr int kMaxDepth = 256;

void RemoveContents(int directory, int depth) {
    // closedir also closes the descriptor given to fdopendir, so the listing gets a duplicate and
    // directory stays usable for the calls below and for its owner.
    const int listing = dup(directory);
    DIR* entries = listing >= 0 ? fdopendir(listing) : nullptr;
    if (entries == nullptr) {
        if (listing >= 0) close(listing);
        return;
    }
    while (dirent* entry = readdir(entries)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat info;
        if (fstatat(directory, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(info.st_mode)) {
            unlinkat(directory, name, 0);
            continue;
        }
        // The skipped directory remains, so removing its parents fails and
        // File_DeleteDirectoryTree returns false.
        if (depth >= kMaxDepth) continue;
        // If a link took the directory's place since fstatat, O_NOFOLLOW makes this open fail.
        const int child = openat(directory, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) continue;
        RemoveContents(child, depth + 1);
        close(child);
        unlinkat(directory, name, AT_REMOVEDIR);
    }
    closedir(entries);
}

}  // namespace

bool LoadSave_IsConfined(const char* realPath) {
    if (realPath == nullptr) return false;
    const char* prefix = GetSavePrePend();
    const size_t prefixLength = std::strlen(prefix);
    if (!LoadSave_IsSandboxEnabled() || prefixLength == 0 || std::strncmp(realPath, prefix, prefixLength) != 0)
        return true;
    std::string partial(realPath, prefixLength);
    for (const char* p = realPath + prefixLength; *p != '\0';) {
        const char* end = std::strchr(p, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        partial.append(p, length);
        struct stat info;
        // A missing component ends the walk as confined, since nothing below it can be a link;
        // other errors refuse the path.
        if (lstat(partial.c_str(), &info) != 0) return errno == ENOENT;
        if (S_ISLNK(info.st_mode)) return false;
        if (end == nullptr) break;
        partial.push_back('/');
        p = end + 1;
    }
    return true;
}

bool File_DeleteDirectoryTree(const char* realPath) {
    if (realPath == nullptr || realPath[0] == '\0') return false;
    const int directory = open(realPath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0) return false;
    RemoveContents(directory, 0);
    close(directory);
    return rmdir(realPath) == 0;
}
