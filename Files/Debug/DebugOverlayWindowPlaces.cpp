// The overlay's window-places file in the save area.
#include "Files/Debug/DebugOverlayWindowPlaces.h"

#include "Files/Base/Console.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Files/IO/Linux/LoadSaveReplace.h"
#include "Platform/MemoryManager.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace {

bool s_placesLoaded = false;

// The save area's directory, asked for without making it or announcing
// it: a run that never shows the overlay leaves the save area alone.
std::string DebugOverlayPlacesDirectory() {
    char* area = LoadSave_SaveAreaPath();
    std::string directory = area != nullptr ? area : "";
    MemoryManager::Free(area);
    return directory;
}

}  // namespace

std::string DebugOverlay_WindowPlacesPath() {
    const std::string directory = DebugOverlayPlacesDirectory();
    return directory.empty() ? "" : directory + kDebugOverlayPlacesFile;
}

void DebugOverlay_LoadWindowPlaces() {
    if (s_placesLoaded) return;
    s_placesLoaded = true;
    const std::string path = DebugOverlay_WindowPlacesPath();
    if (path.empty()) return;
    uint32_t size = 0;
    uint8_t* text = LoadSave_ReadFile(path.c_str(), &size);
    if (text == nullptr) return;
    ImGui::LoadIniSettingsFromMemory(reinterpret_cast<const char*>(text), size);
    MemoryManager::Free(text);
}

bool DebugOverlay_SaveWindowPlacesIfChanged() {
    ImGuiIO& io = ImGui::GetIO();
    if (!io.WantSaveIniSettings || !s_placesLoaded) return false;
    io.WantSaveIniSettings = false;
    const std::string directory = DebugOverlayPlacesDirectory();
    if (directory.empty()) return false;
    size_t length = 0;
    const char* text = ImGui::SaveIniSettingsToMemory(&length);
    File_CreateDirectory(directory.c_str());
    const std::string path = directory + kDebugOverlayPlacesFile;
    if (File_ReplaceContents(path.c_str(), text, length)) return true;
    g_RunnerConsole->Output("Unable to save the debug overlay's window places to %s\n", path.c_str());
    return false;
}

bool DebugOverlay_SaveWindowPlacesAtExit() {
    if (!s_placesLoaded || ImGui::GetCurrentContext() == nullptr) return false;
    // The GUI asks for a save only a few seconds after a change; a change
    // still waiting for that is written now.
    if (GImGui->SettingsDirtyTimer > 0.0f) ImGui::GetIO().WantSaveIniSettings = true;
    return DebugOverlay_SaveWindowPlacesIfChanged();
}

void DebugOverlay_ForgetWindowPlaces() { s_placesLoaded = false; }
