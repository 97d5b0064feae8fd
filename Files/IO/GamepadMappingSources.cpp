// Where the mapping database's lines come from: the compiled-in text, a
// file beside the game or in the save area, and the environment.
#include "Files/IO/GamepadMapping.h"

#include "Files/Base/Console.h"
#include "Files/IO/GamepadMappingBuiltIn.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Support/Linux/OSInfo.h"
#include "Platform/MemoryManager.h"
#include <cstring>
#include <string>

int GamepadMapping_AddFile(const char* path) {
    if (path == nullptr) return 0;
    uint32_t size = 0;
    uint8_t* data = nullptr;
    if (LoadSave_SaveFileExists(path)) {
        data = LoadSave_ReadSaveFile(path, &size);
    } else if (LoadSave_BundleFileExists(path)) {
        data = LoadSave_ReadBundleFile(path, &size);
    }
    if (data == nullptr) return 0;
    const int added = GamepadMapping_AddText(reinterpret_cast<const char*>(data), size);
    MemoryManager::Free(data);
    return added;
}

namespace {

constexpr const char* STARTUP_MAPPING_FILE = "gamecontrollerdb.txt";

// The save area is only looked into here, never created: the game makes
// it (and the log names it) when it first uses it.
uint8_t* ReadStartupMappingFile(uint32_t* size) {
    uint8_t* data = nullptr;
    if (!LoadSave_IsSandboxEnabled()) {
        data = LoadSave_ReadSaveFile(STARTUP_MAPPING_FILE, size);
    } else if (char* area = LoadSave_SaveAreaPath()) {
        const std::string path = std::string(area) + STARTUP_MAPPING_FILE;
        MemoryManager::Free(area);
        data = LoadSave_ReadFile(path.c_str(), size);
    }
    if (data == nullptr && LoadSave_BundleFileExists(STARTUP_MAPPING_FILE))
        data = LoadSave_ReadBundleFile(STARTUP_MAPPING_FILE, size);
    return data;
}

void AddStartupSources() {
    GamepadMapping_AddText(GAMEPAD_BUILTIN_MAPPINGS, std::strlen(GAMEPAD_BUILTIN_MAPPINGS));
    uint32_t size = 0;
    if (uint8_t* data = ReadStartupMappingFile(&size)) {
        GamepadMapping_AddText(reinterpret_cast<const char*>(data), size);
        MemoryManager::Free(data);
    }
    char* line = OS_GetEnvironmentVariable("SDL_GAMECONTROLLERCONFIG");
    if (line == nullptr) return;
    GamepadMapping* mapping = GamepadMapping_Parse(line);
    if (mapping != nullptr) {
        GamepadMapping_AddToDatabase(mapping);
    } else {
        g_RunnerConsole->Output("Unable to parse mapping string - %s\n", line);
    }
    MemoryManager::Free(line);
}

}  // namespace

void GamepadMapping_LoadStartupSources() {
    GamepadMapping* earlier = GamepadMapping_TakeList();
    AddStartupSources();
    const std::vector<GamepadMapping*> released = GamepadMapping_PutBackScriptMappings(earlier);
    // A pad still reading through one of them keeps the layout it has.
    Gamepad_KeepCopiesOfMappings(released);
    for (GamepadMapping* mapping : released) GamepadMapping_FreeUnowned(mapping);
}
