// The overlay's GUI host: the context with both back ends, the frame-begin
// hook that starts one GUI frame per graphics frame, and the two capture
// tests that keep input the GUI wants away from the game.
#include "Files/Base/Console.h"
#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugLog.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/DebugOverlayBackends.h"
#include "Files/Debug/DebugOverlayFonts.h"
#include "Files/Debug/DebugOverlayWindowPlaces.h"
#include "Files/Debug/DebugOverlayWindows.h"
#include "Files/Graphics/Graphics.h"

#include <imgui.h>

float DebugOverlayScale = 1.0f;
float DebugOverlayAlpha = 0.8f;

namespace {

bool s_initialised = false;
int s_frameOpen = 0;
int s_batchesAtStart = 0;
int s_bindsAtStart = 0;

}  // namespace

bool DebugOverlay_IsInitialised() { return s_initialised; }

void DebugOverlay_ImGuiInit() {
    if (s_initialised) return;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::StyleColorsDark();
    ImGui_ImplQX_Init();
    ImGui_ImplQXGfx_Init();
    // The GUI would write its windows' places into the working directory,
    // in place; the overlay keeps them in the save area itself.
    ImGui::GetIO().IniFilename = nullptr;
    s_initialised = true;
    // From now on every console line is also kept for the log window.
    LogCallback = DebugLog_Append;
}

void DebugOverlay_Init() {
    DebugOverlay_BeginMarkerFrame();
    s_batchesAtStart = Graphics::BatchFlushCount();
    s_bindsAtStart = Graphics::GetTextureBindCount();
    // The GUI draws through the renderer, so it exists only once graphics run.
    if (DebugOverlay_Windows() == nullptr && Graphics::IsStarted()) {
        DebugOverlay_ImGuiInit();
        DebugOverlay_CreateWindows();
    }
    if (s_initialised && s_frameOpen == 0) {
        DebugOverlay_ProcessFontRequests();
        // The windows' places are read before any window of the first
        // shown frame is made.
        if ((static_cast<uint32_t>(DebugFlags) & OVERLAY_SHOWN) != 0) DebugOverlay_LoadWindowPlaces();
        ImGui_ImplQX_NewFrame();
        ImGui_ImplQXGfx_NewFrame();
        ImGui::NewFrame();
        s_frameOpen = 1;
    }
    DebugOverlay_PushMarker(0xFF000080, "Total");
}

// Called by the frame-end pass once it has rendered the GUI frame.
void DebugOverlay_CloseGuiFrame() { s_frameOpen = 0; }

int DebugOverlay_FrameBatches() { return Graphics::BatchFlushCount() - s_batchesAtStart; }
int DebugOverlay_FrameTextureSwaps() { return Graphics::GetTextureBindCount() - s_bindsAtStart; }

bool DebugOverlay_IsMouseOver() {
    return s_initialised && (static_cast<uint32_t>(DebugFlags) & OVERLAY_SHOWN) != 0 && ImGui::GetIO().WantCaptureMouse;
}

bool DebugOverlay_IsKeyboardUsed() {
    return s_initialised && (static_cast<uint32_t>(DebugFlags) & OVERLAY_SHOWN) != 0 &&
           ImGui::GetIO().WantCaptureKeyboard;
}

void DebugOverlay_TypeText(int codePoint) {
    if (codePoint > 0) ImGui_ImplQX_AddInputCharacter(static_cast<uint32_t>(codePoint));
}
