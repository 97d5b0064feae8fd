#pragma once
// A throw-away save area for fuzz targets that read and write files: a
// temporary root holding HOME (so the save area is HOME/.config/FuzzGame/),
// removed when the process ends normally. The working directory stays (the
// fuzzer reads its corpus by the paths it was given), so the bundle is its
// "assets/", where these targets put nothing. The root is made in /dev/shm
// when there is one: the runner's crash-safe writes flush every file to its
// disk, which there costs nothing, where on a disk it would slow each input
// to milliseconds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"

namespace fuzz_detail {

inline std::string s_saveRoot;

inline void RemoveSaveRoot() {
    if (s_saveRoot.empty()) return;
    File_RemoveDirectory(s_saveRoot.c_str());
}

}  // namespace fuzz_detail

// Sets the world up once; the real path of the save area, ending in '/'.
inline std::string FuzzSaveArea_SetUp() {
    using fuzz_detail::s_saveRoot;
    if (!s_saveRoot.empty()) return GetSavePrePend();
    struct stat info;
    std::string pattern = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
    pattern += "/qx_fuzz.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("fuzz save area");
        std::abort();
    }
    s_saveRoot = pattern;
    const std::string home = s_saveRoot + "/home";
    if (!File_CreateDirectory(home.c_str())) {
        std::perror("fuzz save area");
        std::abort();
    }
    std::atexit(fuzz_detail::RemoveSaveRoot);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CACHE_HOME");
    LoadSave_ForgetCachedPaths();
    LoadSave_SetProjectName("FuzzGame");
    LoadSave_SetSandboxEnabled(true);
    SetDefaultAssetsDir();
    return GetSavePrePend();
}

// Writes bytes to a real path with plain stdio (the input under test, not
// the runner's own write); aborts when it cannot.
inline void FuzzSaveArea_Write(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}
