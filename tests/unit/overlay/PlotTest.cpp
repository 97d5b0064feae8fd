// The plot layer puts every point inside the plot rectangle in ring order,
// fits its limits to the data, and the FPS window's graph keeps 2000 points
// a marker, restarts with the marker count and plots FrameTime alone unless
// stacked. A series denser than its pixel columns is thinned to what each
// column shows.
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

// Screen points over columns 10..15: a spike inside column 10, a flat run in
// column 11, column 12 crossed by one segment with no point in it, a vertical
// step in column 13, and the last point on the edge of column 15.
const std::vector<ImVec2> kDenseSeries = {{10.25f, 50}, {10.5f, 40},    {10.75f, 60},  {11.0f, 50}, {11.25f, 50},
                                          {11.5f, 50},  {11.75f, 50},   {13.375f, 30}, {13.375f, 70}, {13.875f, 65},
                                          {14.125f, 20}, {14.25f, 25},  {14.5f, 22},   {15.0f, 22}};

void ExpectPoints(const std::vector<ImVec2>& got, const std::vector<ImVec2>& expected, const char* what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_NEAR(got[k].x, expected[k].x, 1e-3) << what << " " << k;
        EXPECT_NEAR(got[k].y, expected[k].y, 1e-3) << what << " " << k;
    }
}

TEST(DebugPlot, ThinsADenseSeriesToEachColumnsExtentAndCentreHeight) {
    // Expected values computed with numpy from the polyline: per column
    // holding a point the lowest and highest y of its points and of
    // np.interp at the column's edges, at x = the centre held to the series'
    // x range; the fill through np.interp at every centre strictly inside
    // the series' x range. Column 12 holds no point: the segment over it is
    // a gap drawn as it is.
    DebugPlotThinned thinned;
    ASSERT_TRUE(DebugPlot_Thin(kDenseSeries, &thinned));
    ExpectPoints(thinned.line,
                 {{10.5f, 40}, {10.5f, 60}, {11.5f, 46.9231f}, {11.5f, 50}, {13.5f, 30}, {13.5f, 70}, {14.5f, 20},
                  {14.5f, 42.5f}, {15.0f, 22}, {15.0f, 22}},
                 "line");
    ExpectPoints(thinned.gaps, {{11.75f, 50}, {13.375f, 30}}, "gaps");
    ExpectPoints(thinned.fill,
                 {{10.25f, 50}, {10.5f, 40}, {11.5f, 50}, {12.5f, 40.7692f}, {13.5f, 68.75f}, {14.5f, 22}, {15.0f, 22}},
                 "fill");

    // Dense at both ends with one segment over columns 1..8 between: the
    // fill keeps that segment's first and last centre (np.interp at 0.5 and
    // 9.5), the ends' columns their extents with np.interp at edges 1 and 9.
    const std::vector<ImVec2> ends = {{0.1f, 0},  {0.2f, 1},   {0.3f, 2},   {0.4f, 3},   {9.6f, 10}, {9.7f, 11},
                                      {9.8f, 12}, {9.9f, 13},  {9.95f, 14}, {9.97f, 15}, {9.99f, 16}};
    ASSERT_TRUE(DebugPlot_Thin(ends, &thinned));
    ExpectPoints(thinned.line, {{0.5f, 0}, {0.5f, 3.4565f}, {9.5f, 9.5435f}, {9.5f, 16}}, "ends line");
    ExpectPoints(thinned.gaps, {{0.4f, 3}, {9.6f, 10}}, "ends gaps");
    ExpectPoints(thinned.fill, {{0.1f, 0}, {0.5f, 3.0761f}, {9.5f, 9.9239f}, {9.99f, 16}}, "ends fill");
}

TEST(DebugPlot, StackedSeriesStayStackedWhenThinned) {
    // The FPS graph's stacked lines: each marker's sum lies on or above the
    // one below it at every x, so in screen y (growing down) each thinned
    // column and fill height of the upper series is at or above the lower's.
    std::vector<ImVec2> lower, upper;
    for (int k = 0; k < 300; ++k) {
        const float x = 20.0f + 0.2f * static_cast<float>(k);
        const float y = 100.0f - 30.0f * static_cast<float>((k * 7919) % 13) / 13.0f;
        lower.push_back(ImVec2(x, y));
        upper.push_back(ImVec2(x, y - 5.0f - static_cast<float>((k * 104729) % 11)));
    }
    DebugPlotThinned below, above;
    ASSERT_TRUE(DebugPlot_Thin(lower, &below));
    ASSERT_TRUE(DebugPlot_Thin(upper, &above));
    ASSERT_EQ(below.line.size(), above.line.size());
    ASSERT_EQ(below.fill.size(), above.fill.size());
    for (size_t k = 0; k < below.line.size(); ++k) {
        EXPECT_EQ(above.line[k].x, below.line[k].x) << k;
        EXPECT_LE(above.line[k].y, below.line[k].y) << k;
    }
    for (size_t k = 0; k < below.fill.size(); ++k) {
        EXPECT_EQ(above.fill[k].x, below.fill[k].x) << k;
        EXPECT_LE(above.fill[k].y, below.fill[k].y) << k;
    }
}

TEST(DebugPlot, SeriesNoDenserThanTheirColumnsOrGoingBackAreNotThinned) {
    struct Case {
        const char* what;
        std::vector<ImVec2> points;
    };
    const Case cases[] = {
        {"empty", {}},
        {"one point", {{5.5f, 3}}},
        {"two points in one column", {{5.1f, 3}, {5.2f, 9}}},
        {"a point a column", {{5.5f, 3}, {6.5f, 9}, {7.5f, 1}}},
        {"as many points as columns", {{5.5f, 3}, {6.1f, 9}, {6.9f, 1}, {7.5f, 4}, {9.2f, 2}}},
        {"x going back", {{5.1f, 3}, {5.2f, 9}, {5.15f, 1}, {5.3f, 4}}},
    };
    for (const Case& c : cases) {
        DebugPlotThinned thinned;
        thinned.line.push_back({1, 1});  // left from an earlier series
        thinned.gaps.push_back({1, 1});
        EXPECT_FALSE(DebugPlot_Thin(c.points, &thinned)) << c.what;
        EXPECT_TRUE(thinned.line.empty() && thinned.gaps.empty() && thinned.fill.empty()) << c.what;
    }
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

TEST(FPSGraph, FramesDenserThanThePlotsColumnsDrawAFewVerticesAColumn) {
    // 1,000 frames of a millisecond fill the last tenth of a 10 s history,
    // about 80 of the plot's columns: a point-by-point draw makes at least
    // two fill and two line vertices a point (4,000); thinned, the fill has
    // two a column and the line at most two points a column.
    QXFPSWindow window;
    const DebugOverlayMarker one[] = {Marker(0, 1000)};
    for (int i = 0; i < 1000; ++i) window.AddFramePoints(one, 1, 0.001f);
    window.historySeconds = 10;
    window.stacked = false;
    const int vertices = GraphVertices(window);
    EXPECT_GT(vertices, 0);
    EXPECT_LT(vertices, 1200);
}

}  // namespace
