/*
 * Creates directories with their missing parents and removes whole trees, both by recursion on the
 * path text. Creation climbs to the nearest existing directory and makes the levels on the way
 * back down; removal empties a directory before its own rmdir.
 */
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Files/Base/Console.h"
#include "Files/Support/Support_Path.h"
#include "Platform/MemoryManager.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

bool File_CreateDirectory(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    struct stat info;
    if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) return true;
    char* parent = File_GetPath(path, false);
    const bool parentMade = parent == nullptr || parent[0] == '\0' || File_CreateDirectory(parent);
    MemoryManager::Free(parent);
    if (!parentMade) return false;
    // EEXIST counts as made, because another process may create the directory between the stat and
    // the mkdir.
    if (mkdir(path, 0777) == 0 || errno == EEXIST) return true;
    g_RunnerConsole->Output("Error creating directory %s: %s\n", path, std::strerror(errno));
    return false;
}

bool File_CreateParentDirectory(const char* filePath) {
    if (filePath == nullptr) return false;
    char* parent = File_GetPath(filePath, false);
    const bool made = parent == nullptr || parent[0] == '\0' || File_CreateDirectory(parent);
    MemoryManager::Free(parent);
    return made;
}

int File_RemoveDirectory(const char* path) {
    if (path == nullptr) return -1;
    DIR* directory = opendir(path);
    // Kept off the stack: a deep tree recurses once per level.
    constexpr size_t kChildSize = 4096;
    auto* child = static_cast<char*>(MemoryManager::Alloc(kChildSize, __FILE__, __LINE__, false));
    if (directory != nullptr && child != nullptr) {
        while (dirent* entry = readdir(directory)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            const int n = std::snprintf(child, kChildSize, "%s/%s", path, entry->d_name);
            // A child path of 4096 bytes or more is skipped rather than used cut, as a cut name
            // could remove a different entry; the final rmdir then fails.
            if (n < 0 || static_cast<size_t>(n) >= kChildSize) continue;
            // unlink never follows a link, so a link to a directory outside
            // the tree is removed, not walked.
            if (unlink(child) != 0 && errno == EISDIR) File_RemoveDirectory(child);
        }
    }
    if (directory != nullptr) closedir(directory);
    MemoryManager::Free(child);
    // rmdir fails on a directory that still has entries, so a child that could not be removed
    // shows in the result.
    return rmdir(path);
}
