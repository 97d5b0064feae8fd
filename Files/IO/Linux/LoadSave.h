#pragma once
// Where a path that a script names really lives. Two roots: the read-only
// bundle "assets/" beside the executable (the working directory), and the
// per-game save area under HOME where everything the game writes goes.
// The sandbox keeps mapped paths inside those roots: ".." may not climb out
// of them, and only the write allow list admits paths outside the save area.
#include "Files/IO/Linux/LoadSaveReplace.h"
#include <cstddef>
#include <cstdint>

// Size of the buffers mapped paths are built in.
constexpr size_t LOADSAVE_PATH_SIZE = 2056;

// What the mapping needs from the running game. The game-file reader sets the
// project name from the header, the options reader the sandbox switch.
void LoadSave_SetProjectName(const char* name);
const char* LoadSave_GetProjectName();  // "" when none
// True when the name can be used as one directory name (no separators, not
// "." or ".."); the save area, cache and temporary directories need that.
bool LoadSave_IsUsableDirectoryName(const char* name);
void LoadSave_SetSandboxEnabled(bool enabled);
bool LoadSave_IsSandboxEnabled();
// The working-directory text (`working_directory`): "assets/" once set.
void SetDefaultAssetsDir();
const char* LoadSave_GetWorkingDirectory();  // null until set

const char* File_GetExecutablePath();
// The save prefix "HOME/.config/<project>//", created on first use; "" while
// HOME or a usable project name is missing.
const char* GetSavePrePend();
// The same path, never created: a new block the caller frees, or null while
// there is no save area.
char* LoadSave_SaveAreaPath();
const char* LoadSave_GetBundlePrefix();

// Map a script path into the save area or the bundle. 0 on success; -1 (and
// an empty out) for a null path, a path that climbs out of its root, or a
// result that does not fit in outSize bytes.
int LoadSave_GetSavePath(char* out, size_t outSize, const char* path);
int LoadSave_GetBundlePath(char* out, size_t outSize, const char* path);
template <size_t N>
int LoadSave_GetSavePath(char (&out)[N], const char* path) { return LoadSave_GetSavePath(out, N, path); }
template <size_t N>
int LoadSave_GetBundlePath(char (&out)[N], const char* path) { return LoadSave_GetBundlePath(out, N, path); }

// Whole-file reads: a new memory-manager block with a 0 after the data (the
// caller frees it), or null. outSize (optional) receives the bytes read.
uint8_t* LoadSave_ReadFile(const char* realPath, uint32_t* outSize);
// Why realPath cannot be read whole as a regular file: null when nothing is
// there, else a short reason ("Is a directory", "Not a regular file",
// "Permission denied", "File too large" past the 4 GiB a read can hold ...).
const char* File_WhyUnreadable(const char* realPath);
uint8_t* LoadSave_ReadSaveFile(const char* path, uint32_t* outSize);
uint8_t* LoadSave_ReadBundleFile(const char* path, uint32_t* outSize);
// Writes the whole block to the save-area mapping of path, creating its
// directories. The old file is replaced only once the new contents are on
// the disk, so a crash leaves one or the other whole (LoadSaveReplace.h).
// False when the file cannot be written or not all of it reached the disk.
bool LoadSave_WriteFile(const char* path, const void* data, size_t length);
// The same, with the contents pulled piece by piece from source (a buffer of
// fixed size, whatever the file's size). A source that fails leaves the old
// file as it was.
bool LoadSave_WriteFileFrom(const char* path, const FileContentSource& source);

bool LoadSave_BundleFileExists(const char* path);
bool LoadSave_SaveFileExists(const char* path);
bool File_Exists(const char* path);  // save area, else bundle
// Bit 0: a directory; above it the stat file-type bits. 0 when missing.
int File_GetAttributes(const char* realPath);

// Forgets the per-process caches (executable path, save prefix, cache
// directory) so that tests can run several set-ups in one process.
void LoadSave_ForgetCachedPaths();
