// The Memory window: the memory manager's figures and the collector's,
// with graphs of the last 999 frames.
#include "Files/Code/GCCollector.h"
#include "Files/Debug/DebugOverlayWindows.h"
#include "Files/Debug/DebugPlot.h"
#include "Platform/MemoryStats.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>

namespace {

// Samples the memory manager and the collector on each Draw and shows the figures as two-column
// tables with graphs below. Draw takes the statistics, passes them to Record, which appends one
// point to each of the four histories, and then plots those histories from their own storage. The
// frame counter is the x value of the points and goes up at the end of Draw, so it counts draws of
// this window. A full history drops its oldest point before it takes a new one and so never grows
// past kCapacity - 1.
void MemoryWindowAppend(std::vector<ImVec2>& history, int frame, double value) {
    if (static_cast<int>(history.size()) >= QXMemoryView::kCapacity - 1) history.erase(history.begin());
    history.push_back(ImVec2(static_cast<float>(frame), static_cast<float>(value)));
}

// Fills one row of a two-column table and leaves the cursor at the next one, so Columns(2) must be
// in force. 1572864 bytes reads "1572864 (0x00180000) bytes 1.50MB".
void MemoryWindowFigure(const char* name, int64_t bytes) {
    ImGui::TextUnformatted(name);
    ImGui::NextColumn();
    ImGui::Text("%lld (0x%08llx) bytes %.2fMB", static_cast<long long>(bytes), static_cast<unsigned long long>(bytes),
                static_cast<double>(bytes) / 1048576.0);
    ImGui::NextColumn();
}

// The format must take exactly one long long, as "%lld" does; narrower figures are widened by the
// parameter.
void MemoryWindowRow(const char* name, const char* format, long long value) {
    ImGui::TextUnformatted(name);
    ImGui::NextColumn();
    ImGui::Text(format, value);
    ImGui::NextColumn();
}

}  // namespace

// All four points get the same frame number, which keeps the graphs in step.
void QXMemoryView::Record(double allocatedMB, double freeMB, int touchedCount, int collectedCount) {
    MemoryWindowAppend(allocated, frame, allocatedMB);
    MemoryWindowAppend(free, frame, freeMB);
    MemoryWindowAppend(touched, frame, touchedCount);
    MemoryWindowAppend(collected, frame, collectedCount);
}

// The sample is taken before Begin, so a collapsed window still records.
void QXMemoryView::Draw() {
    const MemoryStats memory = MemoryManager_GetStats();
    // Free: what the blocks handed out hold beyond what is in use.
    const int64_t freeBytes = std::max<int64_t>(0, memory.allocatedBytes - memory.totalUsed);
    GCStats gc{};
    GC_GetStats(&gc);
    // The figures of a collection count only if it names one of the five generations, 0 to 4.
    // Otherwise zeros are shown and recorded, and the histories still gain a point each.
    const bool valid = gc.generationCollected >= 0 && gc.generationCollected < 5;
    Record(static_cast<double>(memory.totalUsed) / 1048576.0, static_cast<double>(freeBytes) / 1048576.0,
           valid ? gc.objectsTouched : 0, valid ? gc.objectsCollected : 0);
    ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Memory###Memory", &open)) {
        ImGui::Columns(1);
        if (ImGui::CollapsingHeader("Memory##header", ImGuiTreeNodeFlags_DefaultOpen)) {
            ImGui::Columns(2);
            // This row and the "alloc" line show the bytes in use, not the size of the blocks:
            // with 8 MB in blocks and 6 MB used, it reads 6 and the free row 2.
            MemoryWindowFigure("Allocated memory", memory.totalUsed);
            MemoryWindowFigure("Free memory", freeBytes);
            // Back to one column, or the graph would be squeezed into a table cell.
            ImGui::Columns(1);
            DebugPlot plot;
            if (plot.Begin("Memory Graph", ImVec2(-1, 200))) {
                // The view stays at 0 to kCapacity while the graph fills from the left. After that
                // it slides: at frame kCapacity + 20 it starts at 20.
                const double first = std::max(0, frame - kCapacity);
                plot.SetXLimits(first, first + kCapacity);
                plot.Line({"alloc", allocated.data(), static_cast<int>(allocated.size()), 0, 1, DebugPlot_AutoColour(0)});
                plot.Line({"free", free.data(), static_cast<int>(free.size()), 0, 1, DebugPlot_AutoColour(1)});
                plot.End();
            }
        }
        if (ImGui::CollapsingHeader("Garbage Collector##header", ImGuiTreeNodeFlags_DefaultOpen)) {
            if (ImGui::Button("Force Collection")) GC_RequestCollect();
            ImGui::SameLine();
            if (ImGui::Button("Toggle GC")) GC_Enable(!GC_IsEnabled());
            ImGui::Columns(2);
            ImGui::TextUnformatted("GC Enabled");
            ImGui::NextColumn();
            ImGui::TextUnformatted(GC_IsEnabled() ? "true" : "false");
            ImGui::NextColumn();
            MemoryWindowRow("Objects Touched", "%lld", valid ? gc.objectsTouched : 0);
            MemoryWindowRow("Objects Collected", "%lld", valid ? gc.objectsCollected : 0);
            MemoryWindowRow("Traversal Time", "%lld", valid ? gc.traversalTime : 0);
            MemoryWindowRow("Collection Time", "%lld", gc.collectionTime);
            MemoryWindowRow("GC Frame", "%lld", gc.frame);
            MemoryWindowRow("Generation Collected", "%lld", gc.generationCollected);
            for (int g = 0; g < 5; ++g) {
                // The GUI turns the label into vertices at once, so the buffer can be reused for
                // the next row.
                char name[32];
                std::snprintf(name, sizeof name, "Generation %d", g);
                MemoryWindowRow(name, "%lld", gc.liveObjects[g]);
            }
            ImGui::Columns(1);
            DebugPlot plot;
            if (plot.Begin("GC graph", ImVec2(-1, 200))) {
                plot.Line({"touched", touched.data(), static_cast<int>(touched.size()), 0, 1, DebugPlot_AutoColour(2)});
                plot.Line(
                    {"collected", collected.data(), static_cast<int>(collected.size()), 0, 1, DebugPlot_AutoColour(3)});
                plot.End();
            }
        }
    }
    // Stands outside the test because End must follow Begin even when Begin returns false.
    EndWindow();
    ImGui::End();
    // Counted last, so the recorded points and the plot limits of one draw use the same number.
    ++frame;
}
