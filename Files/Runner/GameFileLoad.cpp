// Locating and reading the game file, with the options file and the
// debug-information file that lie beside it.
#include "Files/Base/Console.h"
#include "Files/Debug/Debug.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Option/Options.h"
#include "Files/Physics/Physics.h"
#include "Files/Runner/DebugInfo.h"
#include "Files/Runner/GameFile.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Extension/Extension.h"
#include "Files/IO/IO.h"
#include "Files/Support/Support_IniFile.h"
#include "Linux/Dialog.h"
#include "Platform/MemoryManager.h"
#include "QuoxelCommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

uint32_t GameImageMemorySize = 0;
char* GameFilePath = nullptr;
char* OptionsFilePath = nullptr;
bool GameFileFromBundle = false;
IniFile* OptionsIni = nullptr;

namespace {

// The overlay flags that the options file's "Debug" key turns on.
constexpr int kDebugOverlayFlags = 0x40000002;

void ReplaceText(char** slot, const char* text) {
    MemoryManager::Free(*slot);
    *slot = MemoryManager_StrDup(text);
}

// "<directory of path>/options.ini", or null when the path has no directory.
char* OptionsPathBeside(const char* path) {
    const char* separator = std::strrchr(path, '/');
    if (!separator) separator = std::strrchr(path, '\\');
    g_TraceConsole->Output("ZZW Game launching. Game file: %s\n", path);
    if (!separator) return nullptr;
    const size_t keep = static_cast<size_t>(separator - path);
    const size_t size = std::strlen(path) + 12;
    auto* out = static_cast<char*>(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
    if (!out) return nullptr;
    std::snprintf(out, size, "%.*s/options.ini", static_cast<int>(keep), path);
    return out;
}

// The options file is taken from the bundle when it is there. A copy in the
// save area (which the game itself can write) is read only without the keys
// that make the runner load libraries.
IniFile* OpenOptionsFile(const char* optionsPath, bool* fromBundle) {
    *fromBundle = LoadSave_BundleFileExists(optionsPath);
    if (!*fromBundle && !LoadSave_SaveFileExists(optionsPath)) return nullptr;
    g_TraceConsole->Output("INIFile %s Exists, loading....\n", optionsPath);
    uint32_t size = 0;
    uint8_t* text = *fromBundle ? LoadSave_ReadBundleFile(optionsPath, &size) : LoadSave_ReadSaveFile(optionsPath, &size);
    if (!text) return nullptr;
    auto* ini = new IniFile();
    ini->FromText(reinterpret_cast<const char*>(text));
    MemoryManager::Free(text);
    return ini;
}

void ReadOptionsFile(const char* path) {
    delete OptionsIni;
    OptionsIni = nullptr;
    char* optionsPath = OptionsPathBeside(path);
    bool fromBundle = false;
    if (optionsPath) {
        g_TraceConsole->Output("Checking if INIFile exists at %s\n", optionsPath);
        OptionsIni = OpenOptionsFile(optionsPath, &fromBundle);
    }
    ReplaceText(&OptionsFilePath, optionsPath);
    MemoryManager::Free(optionsPath);
    Options_ReadTouchKeys(OptionsIni);
    ReadOptionsIni(OptionsIni, fromBundle, Extension_RunPreGraphicsInit);
    if (Options_Debug) {
        DebugFlags = kDebugOverlayFlags;
        Physics_EnableAssertReporting();
    }
    if (Options_Trace) Options_SetScriptCallTrace(true);
}

// "<path up to its last '.'>.zzdebug", read from the bundle when it is there.
void ReadDebugFile(const char* path) {
    const char* dot = std::strrchr(path, '.');
    if (!dot) return;
    const size_t size = std::strlen(path) + 12;
    auto* debugPath = static_cast<char*>(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
    if (!debugPath) return;
    std::snprintf(debugPath, size, "%.*s.zzdebug", static_cast<int>(dot - path), path);
    if (LoadSave_BundleFileExists(debugPath)) {
        uint32_t debugSize = 0;
        uint8_t* image = LoadSave_ReadBundleFile(debugPath, &debugSize);
        if (image) DebugInfo_Load(image, debugSize);
    }
    MemoryManager::Free(debugPath);
}

// Says why no game could be read when something of its name is there: the
// file tried, or else a bundle entry that is not a regular file, which the
// search passes over. Empty when nothing of the name exists.
std::string WhyGameFileUnreadable(const char* path, const char* name) {
    const char* shown = path;
    const char* reason = File_WhyUnreadable(path);
    char bundlePath[LOADSAVE_PATH_SIZE];
    if (!reason && !GameFileFromBundle && LoadSave_GetBundlePath(bundlePath, name) == 0) {
        shown = bundlePath;
        reason = File_WhyUnreadable(bundlePath);
    }
    return reason ? std::string(shown) + " exists but cannot be read: " + reason : std::string();
}

} // namespace

int RunnerLoadGame() {
    const char* name = g_GameName;
    g_TraceConsole->Output("RunnerLoadGame: %s\n", name ? name : "");
    if (!name || !*name) std::exit(1);
    SetDefaultAssetsDir();
    char path[LOADSAVE_PATH_SIZE];
    GameFileFromBundle = LoadSave_BundleFileExists(name);
    if (GameFileFromBundle) {
        LoadSave_GetBundlePath(path, name);
    } else {
        LoadSave_GetSavePath(path, name);
        g_TraceConsole->Output("not in bundle\n");
    }
    g_TraceConsole->Output("RunnerLoadGame() - %s\n", path);
    ReplaceText(&GameFilePath, path);
    SetDefaultAssetsDir();
    GameFile_ClearDamage();

    ReadOptionsFile(path);
    ReadDebugFile(path);

    // An image left from an earlier load is not reused: the file is read anew.
    MemoryManager::Free(GameImage);
    GameImage = GameImageEnd = nullptr;
    GameImageSize = 0;
    g_TraceConsole->Output("Reading File %s\n", path);
    uint32_t size = 0;
    // Only a regular file is read: a pipe would hold the start-up until
    // something wrote to it.
    uint8_t* image = S_ISREG(File_GetAttributes(path)) ? LoadSave_ReadFile(path, &size) : nullptr;
    if (!image) {
        g_RunnerConsole->Output("FAILED to load File %s\n", path);
        std::string message = "Unable to find game!!: ";
        message += path[0] ? path : name;
        const std::string reason = WhyGameFileUnreadable(path, name);
        if (!reason.empty()) {
            g_RunnerConsole->Output("%s\n", reason.c_str());
            message += "\n" + reason;
        }
        ShowMessage(message.c_str());
        std::exit(1);
    }
    g_TraceConsole->Output("Loaded File %s(%d)\n", path, static_cast<int>(size));
    GameImage = image;
    GameImageSize = size;
    GameImageEnd = image + size;
    GameImageMemorySize = size + 128;
    return 0;
}
