// The overlay's frame-end pass: closes the frame's markers and, while the
// overlay is shown, draws the main menu bar and the open windows and renders
// the GUI frame through the renderer back end.
#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugClassicDraw.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/DebugOverlayBackends.h"
#include "Files/Debug/DebugOverlayWindowPlaces.h"
#include "Files/Debug/DebugOverlayWindows.h"
#include "Files/Debug/DebugView.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/TextureGroupsDebug.h"
#include "Files/Option/Options.h"
#include "Files/Runner/GameFile.h"
#include "Files/Sound/Audio_SyncGroupDebugPage.h"

#include <imgui.h>

namespace {

// The runner's own version, shown on the menu bar.
constexpr int kVersion[4] = {1, 0, 0, 0};

// Offers fixed scales for the overlay. A pick is stored in DebugOverlayScale, by which the
// platform back end divides the screen size and the mouse position when it starts the next GUI
// frame.
void ScaleMenu() {
    struct Item {
        const char* label;
        float value;
    };
    static constexpr Item kItems[] = {{"x0.5", 0.5f}, {"x1", 1.0f}, {"x2", 2.0f}, {"x3", 3.0f}, {"x4", 4.0f}};
    // EndMenu may be called only when BeginMenu returned true, so a closed menu leaves here.
    if (!ImGui::BeginMenu("Scale")) return;
    for (const Item& item : kItems) {
        // The smallest entry is also ticked for values below it, such as 0.25. The others need an
        // exact match, which holds for values picked here; 1.5 ticks nothing.
        const bool checked = item.value == 0.5f ? DebugOverlayScale <= 0.5f : DebugOverlayScale == item.value;
        if (ImGui::MenuItem(item.label, nullptr, checked)) DebugOverlayScale = item.value;
    }
    ImGui::EndMenu();
}

// Works like the scale menu. DebugOverlayAlpha starts at 0.8, so the middle entry is ticked at
// first.
void AlphaMenu() {
    struct Item {
        const char* label;
        float value;
    };
    static constexpr Item kItems[] = {{"0.5", 0.5f}, {"0.8", 0.8f}, {"1.0", 1.0f}};
    if (!ImGui::BeginMenu("Alpha")) return;
    for (const Item& item : kItems) {
        const bool checked = item.value == 0.5f ? DebugOverlayAlpha <= 0.5f : DebugOverlayAlpha == item.value;
        if (ImGui::MenuItem(item.label, nullptr, checked)) DebugOverlayAlpha = item.value;
    }
    ImGui::EndMenu();
}

void MainMenuBar() {
    if (!ImGui::BeginMainMenuBar()) return;
    if (ImGui::BeginMenu("Debug")) {
        // Each item holds a pointer to the window's open flag, so a click flips it directly.
        // DrawOverlay reads the flags after the menu bar, and a window opened here is drawn in the
        // same frame.
        for (QXDebugWindowBase* w = DebugOverlay_Windows(); w != nullptr; w = w->next)
            ImGui::MenuItem(w->name, nullptr, &w->open);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Views")) {
        for (const std::unique_ptr<DBGView>& view : DebugView_Views())
            ImGui::MenuItem(view->label.c_str(), nullptr, &view->visible);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("System")) {
        ScaleMenu();
        AlphaMenu();
        ImGui::EndMenu();
    }
    // The position is in GUI units: a screen 1920 wide at scale 2 is 960 across, and the text
    // starts at 560.
    ImGui::SameLine(ImGui::GetWindowWidth() - 400.0f);
    ImGui::Text("Quoxel v%d.%d.%d.%d", kVersion[0], kVersion[1], kVersion[2], kVersion[3]);
    // The game's version is shown only when there is a game header. The name is tested on its own
    // because "%s" must not get a null pointer.
    if (GameHeader != nullptr) {
        ImGui::SameLine();
        ImGui::Text(" - v%d.%d.%d.%d %s", Option_VersionMajor, Option_VersionMinor, Option_VersionRevision,
                    Option_VersionBuild, GameDisplayName != nullptr ? GameDisplayName : "");
    }
    ImGui::EndMainMenuBar();
}

// Draws and renders the GUI frame that DebugOverlay_Init opened. SyncOpenFlag runs for every
// window before the menu bar can change a flag, and StoreOpenFlag for every window after the
// drawing, closed ones included.
void DrawOverlay() {
    // Set before the menu is drawn, so a scale picked in this frame does not change the value this
    // frame is rendered with.
    ImGui::GetIO().DisplayFramebufferScale = ImVec2(DebugOverlayScale, DebugOverlayScale);
    for (QXDebugWindowBase* w = DebugOverlay_Windows(); w != nullptr; w = w->next) w->SyncOpenFlag();
    MainMenuBar();
    for (QXDebugWindowBase* w = DebugOverlay_Windows(); w != nullptr; w = w->next) {
        if (!w->open) continue;
        w->BeginWindow();
        w->Draw();
        w->AfterDraw();
    }
    // Render ends the GUI frame, and the draw data is valid only from here until the next
    // NewFrame.
    ImGui::Render();
    ImGui_ImplQXGfx_RenderDrawData(ImGui::GetDrawData());
    // Without this DebugOverlay_Init would take the frame as still open and never start another.
    DebugOverlay_CloseGuiFrame();
    DebugOverlay_SaveWindowPlacesIfChanged();
    for (QXDebugWindowBase* w = DebugOverlay_Windows(); w != nullptr; w = w->next) w->StoreOpenFlag();
}

}  // namespace

void DebugOverlay_DrawMenuBar() {
    // A frame that pushed no marker has not been started yet.
    if (!DebugOverlay_FrameBegun()) DebugOverlay_Init();
    // Comes before the drawing, so the windows find "Total" with its end time set.
    DebugOverlay_EndMarkerFrame();
    // While the overlay is hidden, the GUI frame already begun stays open and is the one drawn
    // when the overlay is next shown.
    if (DebugOverlay_IsInitialised() && (static_cast<uint32_t>(DebugFlags) & OVERLAY_SHOWN) != 0) DrawOverlay();
    // The audio engine's page and the texture groups' table draw whether or
    // not the GUI is shown; the render state is set up only when there is
    // something to draw.
    const uint32_t pages = static_cast<uint32_t>(DebugFlags) & (OVERLAY_AUDIO_PAGE | OVERLAY_TEXGROUP_PAGE);
    if (pages != 0 && Graphics::IsStarted()) {
        DebugOverlay_BeginClassicDraw();
        if ((pages & OVERLAY_AUDIO_PAGE) != 0) Audio_DrawSyncGroupDebug();
        if ((pages & OVERLAY_TEXGROUP_PAGE) != 0) TextureGroups_DrawDebugInfo();
        DebugOverlay_EndClassicDraw();
    }
}
