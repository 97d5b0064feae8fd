#pragma once
// A small plot layer on the GUI's draw lists, for the overlay's graphs:
// a framed plot rectangle with fixed or data-fitted axis limits, line series
// over ring buffers (offset and stride) or a getter, the area under each
// line filled at the line colour's half alpha, and a horizontal legend in
// the north-east corner. No panning, zooming or tooltips.
//
// A series with more points than the pixel columns it spans is drawn thinned
// to what those columns can show: its line as the extent it covers in each
// column holding a point (a bar one pixel column wide from the lowest to the
// highest y it takes there, widened by half the line's width), a segment
// passing over whole columns without a point as the anti-aliased line it is,
// and its fill through the line's height at each column's centre (the only
// place a pixel of that column samples it; on one segment only the first and
// last such centre are kept, the rest lie on the line between them), so the
// same pixels light up with a few triangles a column. Sparser series, and
// series whose x ever goes back, are drawn point by point with an
// anti-aliased line.
#include <imgui.h>

#include <vector>

struct DebugPlotLimits {
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
};

// Ring order: point k of a series of count points is the one stored at
// (offset + k) % count, stride points apart.
struct DebugPlotSeries {
    const char* label;
    const ImVec2* points;  // x and y pairs
    int count;
    int offset;
    int stride;
    ImU32 colour;
};

// The screen positions of a series' points inside rect, in ring order, each
// clamped to the rectangle (limits of zero width map to its middle).
void DebugPlot_Project(const DebugPlotSeries& series, const DebugPlotLimits& limits, const ImVec2& rectMin,
                       const ImVec2& rectMax, std::vector<ImVec2>* out);
// The limits that hold every point of the series (a flat range is widened
// by 1 either side).
DebugPlotLimits DebugPlot_Fit(const std::vector<DebugPlotSeries>& series);

// The thinned screen points of one series. Pixel column c covers screen x in
// [c, c + 1) and is sampled at c + 0.5.
struct DebugPlotThinned {
    // Two points for each column holding a point of the series, at its
    // centre (held to the series' own x range): the lowest and then the
    // highest y the polyline takes inside the column, the same when it is
    // flat there.
    std::vector<ImVec2> line;
    // The start and end of each segment that passes over a whole column.
    std::vector<ImVec2> gaps;
    // The first point, the polyline's height at the column centres strictly
    // between the first and last points' x (the first and last of those on
    // each segment), then the last point.
    std::vector<ImVec2> fill;
};
// Thins `screen` (a projected series) into `out` and returns true when it has
// more points than pixel columns between its first and last x and its x never
// decreases; otherwise returns false and leaves `out` empty.
bool DebugPlot_Thin(const std::vector<ImVec2>& screen, DebugPlotThinned* out);

// One plot: Begin sets the frame; the series are drawn by End.
class DebugPlot {
public:
    // False when the plot is not visible (nothing to draw, End not needed).
    bool Begin(const char* id, const ImVec2& size);
    // Fixed limits for one or both axes; an axis not set fits the data.
    void SetXLimits(double lo, double hi);
    void SetYLimits(double lo, double hi);
    void Line(const DebugPlotSeries& series);
    // A series read through a getter: point k of count.
    void LineGetter(const char* label, ImVec2 (*getter)(void* data, int index), void* data, int count, ImU32 colour);
    void End();

    // The vertices the plot's series added to the window's draw list.
    int seriesVertices = 0;

private:
    ImVec2 m_min, m_max;
    bool m_xFixed = false, m_yFixed = false;
    DebugPlotLimits m_limits;
    std::vector<DebugPlotSeries> m_series;
    std::vector<std::vector<ImVec2>> m_owned;  // points read through getters
};

// The automatic colour of the n-th series (a qualitative colour map), or
// from a colour map of one's own.
ImU32 DebugPlot_AutoColour(int n);
