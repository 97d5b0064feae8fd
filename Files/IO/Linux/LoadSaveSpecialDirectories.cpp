/*
 * Makes a temporary directory with a fresh name per creation and a cache directory that persists,
 * and puts each on the read and write allow lists once it exists. Each path sits in a static
 * buffer beside a flag that says whether it may be handed out, so callers get a pointer they must
 * not free. The temporary directory is removed on request or at exit; the cache directory is
 * created on the first request and remembered until it is forgotten.
 */
#include "Files/Base/Console.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveCaches.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Files/IO/Linux/LoadSavePathList.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char s_tempDirectory[4096];
bool s_tempCreated = false;
char s_cacheDirectory[4096];
bool s_cacheCreated = false;

void Allow(const char* directory) {
    PathList_Add(&g_ReadAllowList, directory, true);
    PathList_Add(&g_WriteAllowList, directory, true);
}

bool IsSet(const char* text) { return text != nullptr && text[0] != '\0'; }

}  // namespace

bool File_CreateTempDirectory() {
    // A process that exits part-way through a pass (no game file found)
    // still removes its directory.
    static const bool removalRegistered = std::atexit(File_RemoveTempDirectory) == 0;
    (void)removalRegistered;
    const char* name = LoadSave_GetProjectName();
    if (!LoadSave_IsUsableDirectoryName(name)) name = "Quoxel";
    s_tempCreated = false;
    // The size given is one short of the buffer, which keeps a byte for the '/' added below. That
    // slash has to wait, since mkdtemp needs the six X at the very end.
    const int n = std::snprintf(s_tempDirectory, sizeof s_tempDirectory - 1, "/tmp/%s.XXXXXX", name);
    if (n < 0 || static_cast<size_t>(n) >= sizeof s_tempDirectory - 1 || mkdtemp(s_tempDirectory) == nullptr) {
        g_RunnerConsole->Output("Unable to create temporary directory - %s\n", std::strerror(n < 0 ? errno : ENAMETOOLONG));
        return false;
    }
    std::strcat(s_tempDirectory, "/");
    s_tempCreated = true;
    Allow(s_tempDirectory);
    return true;
}

// Clearing the flag lets the call at exit follow an explicit removal without doing anything.
void File_RemoveTempDirectory() {
    if (!s_tempCreated) return;
    File_RemoveDirectory(s_tempDirectory);
    s_tempCreated = false;
}

const char* File_GetTempDirectory() { return s_tempCreated ? s_tempDirectory : nullptr; }

const char* File_GetCacheDirectory() {
    if (s_cacheCreated) return s_cacheDirectory;
    const char* name = LoadSave_GetProjectName();
    if (!IsSet(name)) return nullptr;
    if (!LoadSave_IsUsableDirectoryName(name)) {
        g_RunnerConsole->Output("Project name \"%s\" cannot name a directory; no cache directory\n", name);
        return nullptr;
    }
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    int n;
    // An empty variable counts as unset. For a project "game", XDG_CACHE_HOME=/x gives "/x/game/";
    // with only HOME=/h it is "/h/.cache/game/".
    if (IsSet(xdg)) {
        n = std::snprintf(s_cacheDirectory, sizeof s_cacheDirectory, "%s/%s/", xdg, name);
    } else if (IsSet(home)) {
        n = std::snprintf(s_cacheDirectory, sizeof s_cacheDirectory, "%s/.cache/%s/", home, name);
    } else {
        g_RunnerConsole->Output("Unable to create cache directory - neither XDG_CACHE_HOME nor HOME found in environment\n");
        return nullptr;
    }
    if (n < 0 || static_cast<size_t>(n) >= sizeof s_cacheDirectory || !File_CreateDirectory(s_cacheDirectory)) {
        g_RunnerConsole->Output("Unable to create cache directory %s\n", s_cacheDirectory);
        return nullptr;
    }
    Allow(s_cacheDirectory);
    // Set last, so that after a failure the next call tries again from the start.
    s_cacheCreated = true;
    return s_cacheDirectory;
}

// Drops only the flag: the next request reads the project name and environment anew.
void LoadSave_ForgetCacheDirectory() { s_cacheCreated = false; }
