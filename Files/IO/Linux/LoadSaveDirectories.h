#pragma once
// Directory creation and removal, and the temporary and cache directories.
// Paths here are real paths (already mapped).

// Creates the directory and any missing parents (mode 0777); true when it
// exists afterwards.
bool File_CreateDirectory(const char* path);
// Creates the directories above a file path.
bool File_CreateParentDirectory(const char* filePath);
// Removes a directory tree without following links; the result of the final
// rmdir (0 on success).
int File_RemoveDirectory(const char* path);

// One temporary directory per pass of the restart loop, "/tmp/<name>.XXXXXX/".
bool File_CreateTempDirectory();
void File_RemoveTempDirectory();
const char* File_GetTempDirectory();  // null when none was made
// The cache directory, created on first use and kept for the process.
const char* File_GetCacheDirectory();  // null when it cannot be made
