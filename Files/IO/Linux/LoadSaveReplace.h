#pragma once
// Replacing a file's contents so that a crash at any moment leaves either the
// old file or the new one: the bytes go to a new file beside it, reach the
// disk, and only then take the old file's name in one rename.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <sys/types.h>

// Writes length bytes as the whole contents of the real path. A missing file
// is created (mode 0666 less the umask); an existing regular file keeps its
// permission bits; a path that names a link replaces the link's target. A
// path that exists and is not a regular file (a device, a pipe) cannot be
// renamed over and is written in place. False when any step fails; the old
// file is then untouched and no temporary file is left behind.
bool File_ReplaceContents(const char* realPath, const void* data, size_t length);

// Gives the next piece of a file's contents: puts up to capacity bytes at out
// and returns how many, 0 once all of them have been given, -1 when the rest
// cannot be had.
using FileContentSource = std::function<int64_t(void* out, size_t capacity)>;

// The same replacement with the contents pulled from source piece by piece
// through a buffer of fixed size, so a file of any size costs no more memory
// than a small one. A source that fails makes the whole write fail: the old
// file stays as it was and no temporary file is left.
bool File_ReplaceContentsFrom(const char* realPath, const FileContentSource& source);

// The pieces of a replacement, for writers that replace several files at
// once (LoadSaveReplaceGroup.h). A new file beside target, named
// ".<name>.<pid>-<n>.tmp" (the dot keeps it out of ordinary directory
// listings), created with mode less the umask; its descriptor, or -1.
int File_CreateTemporaryBeside(const char* target, mode_t mode, char* tempPath, size_t tempSize);
// Writes the bytes to an open file, going on after short writes and
// interruptions; false when a write fails.
bool File_WriteAll(int fd, const void* data, size_t length);
// Writes everything source gives to an open file; false when the source or
// a write fails.
bool File_WriteFromSource(int fd, const FileContentSource& source);
