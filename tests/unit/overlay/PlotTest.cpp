// The plot layer puts every point inside the plot rectangle in ring order,
// fits its limits to the data, and the FPS window's graph keeps 2000 points
// a marker, restarts with the marker count and plots FrameTime alone unless
// stacked.
#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/DebugOverlayWindows.h"
#include "Files/Debug/DebugPlot.h"
#include "OverlayTestContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DebugPlot, ProjectsInRingOrderInsideTheRectangle) {
    // Stored oldest-last: the ring starts at offset 2.
    const ImVec2 points[] = {{3, 30}, {4, 40}, {1, 10}, {2, 20}};
    const DebugPlotSeries series{"s", points, 4, 2, 1, IM_COL32_WHITE};
    const DebugPlotLimits limits{1, 4, 10, 40};
    std::vector<ImVec2> out;
    DebugPlot_Project(series, limits, ImVec2(100, 50), ImVec2(400, 250), &out);
    ASSERT_EQ(out.size(), 4u);
    // x 1..4 maps to 100..400; y 10..40 to 250..50 (screen y grows down).
    const ImVec2 expected[] = {{100, 250}, {200, 250 - 200.0f / 3}, {300, 250 - 400.0f / 3}, {400, 50}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(out[k].x, expected[k].x) << k;
        EXPECT_NEAR(out[k].y, expected[k].y, 1e-3) << k;
    }
    // Points outside the limits are held at the rectangle's edges.
    const ImVec2 wild[] = {{-100, 1e9f}, {1e9f, -5}, {2, 20}};
    DebugPlot_Project({"w", wild, 3, 0, 1, 0}, limits, ImVec2(100, 50), ImVec2(400, 250), &out);
    for (const ImVec2& p : out) {
        EXPECT_GE(p.x, 100);
        EXPECT_LE(p.x, 400);
        EXPECT_GE(p.y, 50);
        EXPECT_LE(p.y, 250);
    }
    // A stride skips interleaved points; an offset past the count wraps.
    const ImVec2 interleaved[] = {{1, 10}, {9, 9}, {4, 40}, {9, 9}};
    DebugPlot_Project({"i", interleaved, 2, 3, 2, 0}, limits, ImVec2(0, 0), ImVec2(30, 30), &out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FLOAT_EQ(out[0].x, 30);  // offset 3 % 2 = 1: the point (4, 40) first
    EXPECT_FLOAT_EQ(out[1].x, 0);
}

TEST(DebugPlot, FitHoldsEveryPointAndWidensFlatRanges) {
    const ImVec2 a[] = {{0, 5}, {10, 7}};
    const ImVec2 b[] = {{-2, 6}};
    DebugPlotLimits fit = DebugPlot_Fit({{"a", a, 2, 0, 1, 0}, {"b", b, 1, 0, 1, 0}});
    EXPECT_EQ(fit.xMin, -2);
    EXPECT_EQ(fit.xMax, 10);
    EXPECT_EQ(fit.yMin, 5);
    EXPECT_EQ(fit.yMax, 7);
    fit = DebugPlot_Fit({{"b", b, 1, 0, 1, 0}});
    EXPECT_EQ(fit.xMin, -3);
    EXPECT_EQ(fit.xMax, -1);
}

TEST(FPSGraph, ScrollingBufferOverwritesTheOldestOnceFull) {
    ScrollingBuffer buffer;
    for (int i = 0; i < 2003; ++i) buffer.AddPoint(static_cast<float>(i), 0);
    ASSERT_EQ(buffer.points.size(), 2000u);
    EXPECT_EQ(buffer.offset, 3);
    EXPECT_EQ(buffer.points[0].x, 2000);   // overwritten
    EXPECT_EQ(buffer.points[3].x, 3);      // the oldest, where the ring starts
    EXPECT_EQ(buffer.points[1999].x, 1999);
}

DebugOverlayMarker Marker(int64_t start, int64_t end) { return {start, end, 0xFF00FF00u, "m"}; }

TEST(FPSGraph, PointsPerMarkerRestartWithTheCountAndSetTheScale) {
    QXFPSWindow window;
    const DebugOverlayMarker three[] = {Marker(0, 20000), Marker(0, 5000), Marker(5000, 8000)};
    window.AddFramePoints(three, 3, 0.5f);
    window.AddFramePoints(three, 3, 0.5f);
    ASSERT_EQ(window.buffers.size(), 3u);
    EXPECT_EQ(window.buffers[0].points.size(), 2u);
    EXPECT_FLOAT_EQ(window.buffers[0].points[1].x, 1.0f);     // plot time
    EXPECT_FLOAT_EQ(window.buffers[0].points[1].y, 0.02f);    // Total, seconds
    EXPECT_FLOAT_EQ(window.buffers[1].points[1].y, 0.005f);   // marker 1
    EXPECT_FLOAT_EQ(window.buffers[2].points[1].y, 0.008f);   // markers 1 and 2
    EXPECT_DOUBLE_EQ(window.yMaximum, 0.01);                  // 10^ceil(log10(0.008))
    // One marker more: the graph starts again.
    const DebugOverlayMarker four[] = {Marker(0, 20000), Marker(0, 5000), Marker(5000, 8000), Marker(8000, 9000)};
    window.AddFramePoints(four, 4, 0.5f);
    ASSERT_EQ(window.buffers.size(), 4u);
    for (const ScrollingBuffer& buffer : window.buffers) EXPECT_EQ(buffer.points.size(), 1u);
}

// Draws the FPS window's graph in a GUI frame; the vertices its lines made.
int GraphVertices(QXFPSWindow& window) {
    OverlayTestIO();
    ImGui::NewFrame();
    ImGui::SetNextWindowSize(ImVec2(800, 400));
    ImGui::Begin("graph");
    window.DrawGraph();
    ImGui::End();
    ImGui::EndFrame();
    return window.plottedVertices;
}

TEST(FPSGraph, StackedOffPlotsFrameTimeOnly) {
    QXFPSWindow window;
    const DebugOverlayMarker three[] = {Marker(0, 20000), Marker(0, 5000), Marker(5000, 8000)};
    for (int i = 0; i < 50; ++i) window.AddFramePoints(three, 3, 0.05f);
    window.historySeconds = 10;
    window.stacked = false;
    const int alone = GraphVertices(window);
    EXPECT_GT(alone, 0);
    window.stacked = true;
    // The two markers' lines come with FrameTime: three series of 50 points.
    EXPECT_EQ(GraphVertices(window), 3 * alone);
}

}  // namespace
