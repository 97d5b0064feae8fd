#pragma once
// The two allow lists of paths outside the sandbox: files picked in dialogs,
// the temporary and cache directories, buffer groups and extension paths.

struct PathListEntry {
    PathListEntry* next;
    char* path;  // owned copy, UTF-8
    bool isDirectory;
};

extern PathListEntry* g_ReadAllowList;
extern PathListEntry* g_WriteAllowList;

// Pushes a copy of path at the front of *list.
void PathList_Add(PathListEntry** list, const char* path, bool isDirectory);
// A directory entry admits paths below it (case kept, whole segments only); a
// file entry the same path with case ignored. The path's "." and ".."
// segments are resolved first, and a path that climbs above its start is not
// admitted.
bool PathList_Contains(const PathListEntry* list, const char* path);
bool PathList_ContainsDirectory(const PathListEntry* list, const char* path);
