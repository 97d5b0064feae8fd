// The Audio window: the blocks the engine mixed last, one plot each with a
// line per channel, and the table of its voices.
#include "Files/Debug/DebugOverlayWindows.h"
#include "Files/Debug/DebugPlot.h"
#include "Files/Sound/Audio_Interface.h"
#include "ZZAL/src/Audio_Main.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// What the point callback needs to find one channel's samples. Draw keeps it on the stack for a
// single pass of the channel loop, so a pointer to it must not be kept longer.
struct AudioWindowChannel {
    QXAudioWindow* window;
    const DebugAudioMix* mix;
    int channel;
};

// Besides returning the point, this widens the window's seen range, which is why Draw sets the Y
// limits only after the lines have been added. Nothing here narrows the range again, so one loud
// block leaves the later plots scaled to it.
ImVec2 AudioWindowPoint(void* data, int index) {
    auto* line = static_cast<AudioWindowChannel*>(data);
    const float sample = DebugAudio_Sample(*line->mix, index, line->channel);
    line->window->minimumSeen = std::min(line->window->minimumSeen, sample);
    line->window->maximumSeen = std::max(line->window->maximumSeen, sample);
    return ImVec2(static_cast<float>(index), sample);
}

// The voice table's cell colours by state (red in the low byte).
ImU32 AudioWindowStateColour(int32_t state) {
    // State 2 is yellow and state 3 red; of the states the table lets through, that leaves white
    // for 1.
    return state == 2 ? 0xFF00FFFFu : state == 3 ? 0xFF0000FFu : 0xFFFFFFFFu;
}

void AudioWindowVoices() {
    // A table that did not begin must not be ended, and nothing has been allocated yet at this
    // point.
    if (!ImGui::BeginTable("##AudioTable", 8)) return;
    const char* fixed[] = {"source", "buffer", "numProcessed", "numQueued", "gain"};
    for (const char* name : fixed) ImGui::TableSetupColumn(name, ImGuiTableColumnFlags_WidthFixed, 50.0f);
    ImGui::TableSetupColumn("name");
    ImGui::TableSetupColumn("pos", ImGuiTableColumnFlags_WidthFixed, 100.0f);
    ImGui::TableSetupColumn("");
    ImGui::TableHeadersRow();
    int32_t count = 0;
    // The returned array belongs to this function, which frees it below; the loop also copes with
    // null.
    ZZALSourceInfo* voices = Audio_GetSourceDebugInfo(&count);
    for (int32_t i = 0; voices != nullptr && i < count; ++i) {
        const ZZALSourceInfo& voice = voices[i];
        if (voice.state < 1 || voice.state > 3) continue;
        ImGui::PushStyleColor(ImGuiCol_Text, AudioWindowStateColour(voice.state));
        ImGui::TableNextRow();
        const int values[] = {voice.name, voice.bufferName, voice.processed, voice.queued, voice.gain};
        for (int value : values) {
            ImGui::TableNextColumn();
            ImGui::Text("%d", value);
        }
        ImGui::TableNextColumn();
        ImGui::Text("%-10s", voice.bufferLabel != nullptr ? voice.bufferLabel : "");
        ImGui::TableNextColumn();
        ImGui::Text("%08x", static_cast<unsigned>(voice.cursorFrames));
        ImGui::PopStyleColor();
    }
    delete[] voices;
    ImGui::EndTable();
}

}  // namespace

void QXAudioWindow::Draw() {
    // The engine's blocks are copied only while the window is drawn.
    DebugAudio_InstallTap(true);
    std::vector<DebugAudioMix> latest = DebugAudio_TakeMixes();
    // With no new block since the last draw, the previous ones stay on screen instead of the plots
    // vanishing.
    if (!latest.empty()) mixes.swap(latest);
    ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Audio", &open)) {
        ImGui::BeginChild("##Audio");
        for (size_t i = 0; i < mixes.size(); ++i) {
            const DebugAudioMix& mix = mixes[i];
            // This also keeps the division by the channel count below from dividing by zero.
            if (mix.bytes.empty() || mix.channels <= 0) continue;
            char name[32];
            std::snprintf(name, sizeof name, "mix%d", static_cast<int>(i));
            if (!ImGui::CollapsingHeader(name, ImGuiTreeNodeFlags_DefaultOpen)) continue;
            // The ## prefix hides the label and gives the plot an id different from its header's.
            std::snprintf(name, sizeof name, "##mix%d", static_cast<int>(i));
            DebugPlot plot;
            if (!plot.Begin(name, ImVec2(-1, 200))) continue;
            // The plot keeps the labels until it ends.
            std::vector<std::string> labels(static_cast<size_t>(mix.channels));
            for (int j = 0; j < mix.channels; ++j) {
                AudioWindowChannel line{this, &mix, j};
                labels[static_cast<size_t>(j)] = "ch" + std::to_string(j);
                // The block's total covers all channels, so 1024 samples in 2 channels make 512
                // points a line.
                plot.LineGetter(labels[static_cast<size_t>(j)].c_str(), AudioWindowPoint, &line,
                                mix.totalSamples / mix.channels, DebugPlot_AutoColour(j));
            }
            // The range seen so far, this block's samples included.
            plot.SetYLimits(minimumSeen, maximumSeen);
            plot.End();
        }
        AudioWindowVoices();
        ImGui::EndChild();
    }
    // This and End run even when Begin returned false, since the GUI wants an End for every Begin.
    EndWindow();
    ImGui::End();
}
