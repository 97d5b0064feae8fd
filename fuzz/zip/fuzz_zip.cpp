// libFuzzer target: one input saved as an archive in the save area and
// unpacked by zip_unzip's reader into a folder there. Besides never
// crashing, leaking or reading outside what it holds, the reader must keep
// every entry inside that folder: after each input the save area's home
// holds nothing but the archive and the folder, which is then removed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Buffer/Zip_Unzip.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Quoxel.h"
#include "fuzz/support/FuzzSaveArea.h"

namespace {

DummyConsole s_silent;
std::string s_home;         // HOME, without a trailing '/'
std::string s_saveArea;     // HOME/.config/FuzzGame
std::string s_archive;      // the input, in the save area
std::string s_destination;  // where it is unpacked

bool Inside(const std::string& path, const std::string& folder) {
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

// Every path under HOME must be the save area's parents, the archive or the
// destination and what is below it.
int CheckPath(const char* path, const struct stat*, int, struct FTW*) {
    const std::string p = path;
    if (p == s_home || p == s_home + "/.config" || p == s_saveArea || p == s_archive || Inside(p, s_destination)) return 0;
    std::fprintf(stderr, "an archive entry was written outside its destination: %s\n", path);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MarkMainThread();
    g_RunnerConsole = &s_silent;
    // The reader tells of a short entry on standard output, thousands of
    // times a run; the fuzzer's own report goes to standard error.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    std::string prefix = FuzzSaveArea_SetUp();
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    s_saveArea = prefix;
    s_home = std::getenv("HOME");
    s_archive = s_saveArea + "/in.zip";
    s_destination = s_saveArea + "/out";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    FuzzSaveArea_Write(s_archive, data, size);
    Unzip_ToDirectory("in.zip", "out");
    nftw(s_home.c_str(), CheckPath, 16, FTW_PHYS);
    File_RemoveDirectory(s_destination.c_str());
    return 0;
}
