/*
 * Carries out file and directory operations on names without keeping any state between calls.
 * Whatever changes the disk first turns its name into a save-area path through one shared check,
 * whose empty answer means that nothing may be touched. Reading and existence tests may also look
 * in the bundle.
 */
#include "Files/Buffer/File_System.h"
#include "Files/Base/Console.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveConfine.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Platform/MemoryManager.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// The save-area path of a name that may be changed: "" when the name is
// empty, leaves the save area, or reaches it through a link.
std::string ChangeablePath(const char* name) {
    char mapped[LOADSAVE_PATH_SIZE];
    if (name == nullptr || name[0] == '\0' || LoadSave_GetSavePath(mapped, name) != 0) return "";
    return LoadSave_IsConfined(mapped) ? mapped : "";
}

bool IsDirectory(const char* path) {
    struct stat info;
    // stat follows links, so a link to a directory counts as a directory.
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// The save area's own directory, however the prefix's slashes are written.
bool IsSaveRoot(const std::string& path) {
    // Both sides lose their trailing slashes before the comparison, so "/s//" and "/s/" both
    // become "/s" and match.
    std::string root = GetSavePrePend();
    std::string trimmed = path;
    while (!root.empty() && root.back() == '/') root.pop_back();
    while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
    return !root.empty() && trimmed == root;
}

}  // namespace

int32_t FileSystem_Exists(const char* name) { return File_Exists(name) ? 1 : 0; }

int32_t FileSystem_Delete(const char* name) {
    // A name that only the bundle has ends here with 0.
    if (!LoadSave_SaveFileExists(name)) return 0;
    const std::string path = ChangeablePath(name);
    return !path.empty() && std::remove(path.c_str()) == 0 ? 1 : 0;
}

int32_t FileSystem_Rename(const char* from, const char* to) {
    if (!LoadSave_SaveFileExists(from)) return 0;
    const std::string source = ChangeablePath(from);
    const std::string destination = ChangeablePath(to);
    if (source.empty() || destination.empty()) return 0;
    // Both paths have passed the same check, so neither end of the move can lie outside the save
    // area. An existing file at the destination is replaced, as POSIX rename does; missing parent
    // folders are not created, unlike in FileSystem_Copy.
    return std::rename(source.c_str(), destination.c_str()) == 0 ? 1 : 0;
}

int32_t FileSystem_Copy(const char* from, const char* to) {
    const std::string destination = ChangeablePath(to);
    if (!destination.empty()) File_CreateParentDirectory(destination.c_str());
    uint32_t size = 0;
    uint8_t* bytes = nullptr;
    if (LoadSave_SaveFileExists(from)) bytes = LoadSave_ReadSaveFile(from, &size);
    // Also tried when the save-area file exists but could not be read, so the bundle's file then
    // serves as the source.
    if (bytes == nullptr) bytes = LoadSave_ReadBundleFile(from, &size);
    if (bytes == nullptr) {
        g_RunnerConsole->Output("Unable to open source file %s\n", from != nullptr ? from : "");
        return -1;
    }
    // Through the crash-safe writer: a failed copy leaves the old file whole.
    const bool written = !destination.empty() && LoadSave_WriteFile(to, bytes, size);
    // Freed before the result is looked at, so both the failure and the success return leave
    // nothing allocated.
    MemoryManager::Free(bytes);
    if (!written) {
        g_RunnerConsole->Output("Unable to open destination file %s\n", to != nullptr ? to : "");
        return -1;
    }
    return 0;
}

int32_t Directory_Exists(const char* name) {
    if (name == nullptr) return 0;
    char mapped[LOADSAVE_PATH_SIZE];
    // Either root is enough; mapped is reused for the bundle only after the save area has answered
    // no.
    if (LoadSave_GetSavePath(mapped, name) == 0 && IsDirectory(mapped)) return 1;
    return LoadSave_GetBundlePath(mapped, name) == 0 && IsDirectory(mapped) ? 1 : 0;
}

int32_t Directory_Create(const char* name) {
    const std::string path = ChangeablePath(name);
    return !path.empty() && File_CreateDirectory(path.c_str()) ? 1 : 0;
}

void Directory_Destroy(const char* name) {
    const std::string path = ChangeablePath(name);
    // The root must be refused on the mapped path before the tree is deleted, or one call would
    // remove everything that was saved.
    if (path.empty() || IsSaveRoot(path)) return;
    File_DeleteDirectoryTree(path.c_str());
}
