#include "Files/IO/Linux/LoadSaveStaleTemporaries.h"
#include "Files/Base/Console.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveReplaceGroup.h"
#include "Platform/MemoryManager.h"
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Deeper than any directory a save can name: a mapped path holds at most
// LOADSAVE_PATH_SIZE bytes, two of them per directory level at the least.
constexpr int kDeepestLevel = static_cast<int>(LOADSAVE_PATH_SIZE / 2);

// The decimal digits that end at end, as printf writes a number: at least
// one, no leading zero unless the number is 0, at most max. Moves end back
// to the first digit.
bool ReadNumberBackwards(const char* begin, const char*& end, unsigned long long max, unsigned long long* value) {
    const char* first = end;
    while (first > begin && first[-1] >= '0' && first[-1] <= '9') --first;
    const size_t digits = static_cast<size_t>(end - first);
    if (digits == 0 || (digits > 1 && *first == '0')) return false;
    unsigned long long number = 0;
    for (const char* p = first; p < end; ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        if (number > (max - digit) / 10) return false;
        number = number * 10 + digit;
    }
    *value = number;
    end = first;
    return true;
}

// ".<name>.<pid>-<n>.tmp" with a non-empty name; the writer's pid into pid.
bool IsTemporaryName(const char* name, pid_t* pid) {
    static const char kExtension[] = ".tmp";
    const size_t length = std::strlen(name);
    if (name[0] != '.' || length < sizeof kExtension) return false;
    const char* end = name + length - (sizeof kExtension - 1);
    if (std::strcmp(end, kExtension) != 0) return false;
    unsigned long long counter = 0;
    unsigned long long writer = 0;
    if (!ReadNumberBackwards(name, end, UINT_MAX, &counter) || end <= name || *--end != '-') return false;
    if (!ReadNumberBackwards(name, end, INT_MAX, &writer) || writer == 0 || end <= name || *--end != '.') return false;
    // What is left is ".<name>".
    if (end - name < 2) return false;
    *pid = static_cast<pid_t>(writer);
    return true;
}

// Signal 0 asks whether the process exists without signalling it; one of
// another user exists too.
bool WriterIsRunning(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

int SweepDirectory(int directoryFd, int level) {
    DIR* directory = fdopendir(directoryFd);
    if (directory == nullptr) {
        close(directoryFd);
        return 0;
    }
    const int fd = dirfd(directory);
    // A group of replacements whose journal was written is finished first:
    // its temporaries, here or below, are then no longer stale.
    File_CompleteInterruptedGroups(fd);
    int removed = 0;
    while (const dirent* entry = readdir(directory)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat info;
        if (fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        pid_t writer = 0;
        if (S_ISDIR(info.st_mode) && level < kDeepestLevel) {
            const int child = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) removed += SweepDirectory(child, level + 1);
        } else if (S_ISREG(info.st_mode) && IsTemporaryName(name, &writer) && !WriterIsRunning(writer)) {
            if (unlinkat(fd, name, 0) == 0) ++removed;
        }
    }
    closedir(directory);
    return removed;
}

}  // namespace

int File_RemoveStaleTemporaries(const char* root) {
    if (root == nullptr || root[0] == '\0') return 0;
    // The root itself is opened as the writer reaches it, links and all.
    const int fd = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? 0 : SweepDirectory(fd, 0);
}

void LoadSave_RemoveStaleTemporaries() {
    char* area = LoadSave_SaveAreaPath();
    const int removed = File_RemoveStaleTemporaries(area);
    if (removed > 0) {
        g_RunnerConsole->Output("Removed %d temporary file%s that interrupted saves left in %s\n", removed,
                                removed == 1 ? "" : "s", area);
    }
    MemoryManager::Free(area);
}
