#pragma once
// The overlay's own GUI context, created once for the whole test program
// with a built font atlas, so that GUI frames can run without graphics.
#include "Files/Debug/DebugOverlay.h"

#include <imgui.h>

inline ImGuiIO& OverlayTestIO() {
    DebugOverlay_ImGuiInit();
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels;
    int w, h;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.DisplaySize = ImVec2(1280, 720);
    io.DeltaTime = 1.0f / 60.0f;
    return io;
}
