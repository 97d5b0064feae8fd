// The Log window: the tail of the runner's console output, kept scrolled to
// its end, with Clear and Copy.
#include "Files/Debug/DebugLog.h"
#include "Files/Debug/DebugOverlayWindows.h"

#include <imgui.h>

void QXLogWindow::Draw() {
    ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("console###Log", &open)) {
        DebugLog_Lock();
        const float reserve = ImGui::GetStyle().ItemSpacing.y + ImGui::GetFrameHeightWithSpacing();
        ImGui::BeginChild("scrolling", ImVec2(0, -reserve), false, ImGuiWindowFlags_HorizontalScrollbar);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
        const std::string& text = DebugLog_Text();
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
        ImGui::PopStyleVar();
        if (scrollToBottom) ImGui::SetScrollHereY(1.0f);
        ImGui::EndChild();
        ImGui::Separator();
        if (ImGui::Button("Clear")) DebugLog_Text().clear();
        ImGui::SameLine();
        const bool copy = ImGui::Button("Copy");
        DebugLog_Unlock();
        if (copy) {
            // The clipboard takes the log as the window shows it.
            DebugLog_Lock();
            const std::string snapshot = DebugLog_Text();
            DebugLog_Unlock();
            ImGui::SetClipboardText(snapshot.c_str());
        }
    }
    EndWindow();
    ImGui::End();
}
