/*
 * Keeps two global linked lists of admitted paths and answers whether a path is covered by a list.
 * Both queries go through Contains, which resolves the asked path into a stack copy and compares
 * it with the entries, newest first, until one admits it.
 */
#include "Files/IO/Linux/LoadSavePathList.h"
#include "Files/IO/Linux/LoadSaveSandbox.h"
#include "Files/Support/Support_UTF8.h"
#include "Platform/MemoryManager.h"
#include <cstring>

PathListEntry* g_ReadAllowList = nullptr;
PathListEntry* g_WriteAllowList = nullptr;

namespace {

constexpr size_t kResolvedSize = 4096;

bool ResolveInto(char (&resolved)[kResolvedSize], const char* path) {
    const size_t n = std::strlen(path);
    if (n >= kResolvedSize) return false;
    std::memcpy(resolved, path, n + 1);
    return LoadSave_ResolveDots(resolved);
}

// Prefix match over the entry's characters. An entry that does not end in a
// separator only admits the path itself or paths continuing with '/', so
// "/tmp/x" does not admit "/tmp/xyz".
bool DirectoryAdmits(const char* entry, const char* path) {
    // UTF8_Length makes this compare count characters, while n below counts bytes, as indexing
    // into path needs.
    if (UTF8_CompareN(path, entry, UTF8_Length(entry)) != 0) return false;
    const size_t n = std::strlen(entry);
    // After a closing '/' the prefix match already ended on a segment boundary; otherwise path[n]
    // decides.
    if (n == 0 || entry[n - 1] == '/') return true;
    if (std::strlen(path) < n) return false;
    return path[n] == '\0' || path[n] == '/';
}

bool Contains(const PathListEntry* list, const char* path, bool directoriesOnly) {
    if (path == nullptr) return false;
    char resolved[kResolvedSize];
    // Entries themselves are not resolved, so one stored with ".." segments would not match the
    // resolved path.
    if (!ResolveInto(resolved, path)) return false;
    for (const PathListEntry* e = list; e != nullptr; e = e->next) {
        if (e->isDirectory) {
            if (DirectoryAdmits(e->path, resolved)) return true;
        } else if (!directoriesOnly && UTF8_CompareNoCase(resolved, e->path) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

void PathList_Add(PathListEntry** list, const char* path, bool isDirectory) {
    if (list == nullptr || path == nullptr) return;
    auto* entry = static_cast<PathListEntry*>(MemoryManager::Alloc(sizeof(PathListEntry), __FILE__, __LINE__, true));
    if (entry == nullptr) return;
    // The list keeps its own copy, and an entry is linked in only once that copy exists, so the
    // queries can use e->path without a null check.
    entry->path = MemoryManager_StrDup(path);
    if (entry->path == nullptr) {
        MemoryManager::Free(entry);
        return;
    }
    entry->isDirectory = isDirectory;
    entry->next = *list;
    *list = entry;
}

bool PathList_Contains(const PathListEntry* list, const char* path) { return Contains(list, path, false); }

bool PathList_ContainsDirectory(const PathListEntry* list, const char* path) { return Contains(list, path, true); }
