// The FPS window: the frame's markers as a timeline bar (a full bar is
// 1/15 s) under a title carrying the frame's texture swaps, vertex batches
// and `fps_real`.
#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/DebugOverlayWindows.h"
#include "Files/Debug/DebugPlot.h"
#include "Files/Graphics/Graphics.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>

namespace {

// ARGB (the markers' colours) -> the GUI's packed colour, red lowest.
ImU32 ToGuiColour(uint32_t argb) {
    // For example 0xFFFF8000 splits into a 255, r 255, g 128 and b 0, which the GUI's default
    // layout packs as 0xFF0080FF.
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return IM_COL32(r, g, b, a);
}

void DrawTimeline(const char* title) {
    const int count = DebugOverlay_MarkerCount();
    const DebugOverlayMarker* markers = DebugOverlay_Markers();
    const ImVec2 text = ImGui::CalcTextSize(title);
    // The label's width is rounded up to a multiple of 75, so the bar does not shift with every
    // small change of the title: a text 160 wide gives 235 / 75 = 3 steps, or 225. The division
    // must stay an integer one.
    const float labelArea = static_cast<float>(static_cast<int>(text.x + 75.0f) / 75 * 75);
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    const float barX = cursor.x + labelArea;
    const float barWidth = ImGui::GetContentRegionAvail().x - 75.0f - labelArea;
    const float top = cursor.y + ImGui::GetStyle().FramePadding.y, bottom = top + text.y;
    if (barWidth <= 0 || count < 1) return;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const int64_t frameStart = markers[0].start;
    // Marker 0 spans the whole frame and only supplies the zero point; the bar shows the markers
    // inside it.
    for (int i = 1; i < count; ++i) {
        // Times are in microseconds, so a marker ending 16,667 after the frame's start reaches a
        // quarter of the bar, the second of the white lines below.
        const float x1 = barX + static_cast<float>(markers[i].start - frameStart) / 66666.664f * barWidth;
        const float x2 = barX + static_cast<float>(markers[i].end - frameStart) / 66666.664f * barWidth;
        draw->AddRectFilled(ImVec2(x1, top), ImVec2(x2, bottom), ToGuiColour(markers[i].colour));
    }
    const int quarter = static_cast<int>(barWidth) / 4;
    for (int q = 0; q <= 4; ++q) {
        const float x = barX + static_cast<float>(quarter * q);
        draw->AddLine(ImVec2(x, top), ImVec2(x, bottom), IM_COL32_WHITE);
    }
}

}  // namespace

void ScrollingBuffer::AddPoint(float x, float y) {
    if (static_cast<int>(points.size()) < capacity) {
        points.push_back(ImVec2(x, y));
        return;
    }
    // Once full, the buffer is a ring: offset is the oldest point, which is overwritten before
    // offset moves on to the next oldest.
    points[static_cast<size_t>(offset)] = ImVec2(x, y);
    offset = (offset + 1) % capacity;
}

void QXFPSWindow::AddFramePoints(const DebugOverlayMarker* markers, int count, float deltaTime) {
    // Buffers are matched to markers by index alone, so a changed marker count drops the whole
    // history.
    if (count != markerCount || buffers.size() != static_cast<size_t>(count)) {
        buffers.assign(static_cast<size_t>(count), ScrollingBuffer());
        for (ScrollingBuffer& buffer : buffers) buffer.points.reserve(static_cast<size_t>(buffer.capacity));
        markerCount = count;
    }
    names.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) names[static_cast<size_t>(i)] = markers[i].name;
    if (colours.empty()) {
        colours.push_back(IM_COL32_WHITE);
        for (int i = 1; i < count; ++i) colours.push_back(ToGuiColour(markers[i].colour));
        colours.push_back(IM_COL32_WHITE);
    }
    plotTime += deltaTime;
    double sum = 0;
    // Buffer 0 gets the frame's own time, the others a running sum so that their lines stack. A
    // frame of 16 ms with markers of 4 and 6 ms adds 0.016, 0.004 and 0.010.
    for (int i = 0; i < count; ++i) {
        const double seconds = static_cast<double>(markers[i].end - markers[i].start) / 1e6;
        if (i > 0) sum += seconds;
        buffers[static_cast<size_t>(i)].AddPoint(plotTime, static_cast<float>(i == 0 ? seconds : sum));
    }
    // The axis grows to the next power of ten and never shrinks here: a sum of 0.004 s gives 0.01.
    // Sums of 1/30 s or more are left out, so a single long frame does not flatten the graph. The
    // test against zero keeps log10 defined.
    if ((count < 2 || sum < 1.0 / 30.0) && sum > 0) {
        const double v = std::pow(10.0, std::ceil(std::log10(sum)));
        if (v > yMaximum) yMaximum = v;
    }
}

void QXFPSWindow::DrawGraph() {
    const ImVec4 grey(0.2f, 0.2f, 0.2f, DebugOverlayAlpha);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, grey);
    DebugPlot plot;
    if (plot.Begin("##Scrolling", ImVec2(-1, 200))) {
        plot.SetXLimits(plotTime - historySeconds, plotTime);
        plot.SetYLimits(0, yMaximum);
        // Passing the ring's offset lets the plot start at the oldest point.
        auto line = [&](int i, const char* label, ImU32 colour) {
            const ScrollingBuffer& buffer = buffers[static_cast<size_t>(i)];
            plot.Line({label, buffer.points.data(), static_cast<int>(buffer.points.size()), buffer.offset, 1, colour});
        };
        if (stacked) {
            // The colour list is filled once, so the modulo keeps the index valid if more markers
            // appear later.
            for (int i = 1; i < static_cast<int>(buffers.size()); ++i)
                line(i, names[static_cast<size_t>(i)], colours[static_cast<size_t>(i) % colours.size()]);
        }
        if (!buffers.empty()) line(0, "FrameTime", DebugPlot_AutoColour(0));
        plot.End();
        plottedVertices = plot.seriesVertices;
    }
    ImGui::PopStyleColor();
}

void QXFPSWindow::Draw() {
    // Skipped frames neither open the window nor add points to the history.
    if (framesToSkip > 0) {
        --framesToSkip;
        return;
    }
    AddFramePoints(DebugOverlay_Markers(), DebugOverlay_MarkerCount(), ImGui::GetIO().DeltaTime);
    ImGui::SetNextWindowSize(ImVec2(0.8f * ImGui::GetIO().DisplaySize.x, -1.0f), ImGuiCond_FirstUseEver);
    char title[160];
    // The GUI takes the window's id from the part after ###, so the changing numbers do not make a
    // new window each frame.
    std::snprintf(title, sizeof title, "FPS - tswaps=%d, vbatches=%d, %dfps###%s", DebugOverlay_FrameTextureSwaps(),
                  DebugOverlay_FrameBatches(), static_cast<int>(DebugOverlay_FpsReal()), name);
    if (ImGui::Begin(title, &open)) {
        DrawTimeline(title);
        // Drawing through the draw list does not move the cursor; this reserves the bar's height.
        ImGui::Dummy(ImVec2(0.0f, ImGui::CalcTextSize(title).y + 2 * ImGui::GetStyle().FramePadding.y));
        ImGui::BeginGroup();
        ImGui::Checkbox("Stacked", &stacked);
        ImGui::SameLine();
        ImGui::TextUnformatted("       ");
        ImGui::SameLine();
        ImGui::SliderFloat("History", &historySeconds, 1.0f, 30.0f, "%.1f s");
        ImGui::EndGroup();
        DrawGraph();
    }
    EndWindow();
    ImGui::End();
}
