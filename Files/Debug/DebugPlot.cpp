// The overlay's plot layer: projection of series into the plot rectangle,
// filled lines and the legend.
#include "Files/Debug/DebugPlot.h"

#include <algorithm>
#include <cmath>

namespace {

// The screen points of the series being drawn, kept between plots so a frame
// draws its plots without allocating (the GUI runs on the main thread only).
std::vector<ImVec2> s_debugPlotScreen;
DebugPlotThinned s_debugPlotThinned;

// The pixel column a thinning pass is in: the lowest and highest y the
// polyline has reached in it, and whether a point of it lies there.
struct DebugPlotOpenColumn {
    float lo, hi;
    bool holdsPoint;

    void Reach(float y) {
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
};

// One axis of the projection: a value's place between from and to, held to
// that range (a range of zero width, or a value that is not finite, maps to
// its middle).
struct DebugPlotAxis {
    double lo, scale;
    float from, span;
    bool flat;

    DebugPlotAxis(double lo, double hi, float from, float to)
        : lo(lo), scale(hi > lo ? 1.0 / (hi - lo) : 0.0), from(from), span(to - from), flat(!(hi > lo)) {}

    float Map(double value) const {
        if (flat || !std::isfinite(value)) return from + 0.5f * span;
        const double t = std::max(0.0, std::min(1.0, (value - lo) * scale));
        return from + static_cast<float>(t) * span;
    }
};

// The points of a fill taken in one reserve: 16-bit indices reach 32,767
// pairs, and a longer series is filled in runs sharing their end points.
constexpr size_t kDebugPlotFillRun = 16384;

// The area between the line through `screen` and the bottom edge `bottom` as
// plain triangles, two a segment over one strip of point pairs (the line
// point, the bottom point below it). The shaded region has hard edges: the
// line drawn over it is the anti-aliased edge, and neighbouring segments
// share their vertical edge exactly, so no pixel is blended twice.
void DebugPlotFillUnder(ImDrawList* draw, const std::vector<ImVec2>& screen, float bottom, ImU32 fill) {
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    for (size_t first = 0; first + 1 < screen.size(); first += kDebugPlotFillRun - 1) {
        const size_t points = std::min(kDebugPlotFillRun, screen.size() - first);
        const int segments = static_cast<int>(points) - 1;
        draw->PrimReserve(segments * 6, static_cast<int>(points) * 2);
        // Read after the reserve, which may start a new vertex offset.
        const auto base = static_cast<ImDrawIdx>(draw->_VtxCurrentIdx);
        for (int k = 0; k < segments; ++k) {
            const auto top = static_cast<ImDrawIdx>(base + 2 * k), low = static_cast<ImDrawIdx>(top + 1);
            const auto nextTop = static_cast<ImDrawIdx>(top + 2), nextLow = static_cast<ImDrawIdx>(top + 3);
            for (ImDrawIdx idx : {top, nextTop, nextLow, top, nextLow, low}) draw->PrimWriteIdx(idx);
        }
        for (size_t k = first; k < first + points; ++k) {
            draw->PrimWriteVtx(screen[k], uv, fill);
            draw->PrimWriteVtx(ImVec2(screen[k].x, bottom), uv, fill);
        }
    }
}

// A thinned line: for each column's pair of points, a bar over the pixel
// column from the lowest to the highest y, half a pixel more each way (the
// line's width), as plain triangles.
void DebugPlotColumnBars(ImDrawList* draw, const std::vector<ImVec2>& pairs, ImU32 colour) {
    constexpr size_t kBarsARun = 8192;  // four vertices a bar within 16-bit indices
    const size_t bars = pairs.size() / 2;
    for (size_t first = 0; first < bars; first += kBarsARun) {
        const size_t count = std::min(kBarsARun, bars - first);
        draw->PrimReserve(static_cast<int>(count) * 6, static_cast<int>(count) * 4);
        for (size_t k = first; k < first + count; ++k) {
            const ImVec2& lo = pairs[2 * k];
            const ImVec2& hi = pairs[2 * k + 1];
            const float left = std::floor(lo.x);
            draw->PrimRect(ImVec2(left, lo.y - 0.5f), ImVec2(left + 1.0f, hi.y + 0.5f), colour);
        }
    }
}

}  // namespace

bool DebugPlot_Thin(const std::vector<ImVec2>& screen, DebugPlotThinned* out) {
    out->line.clear();
    out->gaps.clear();
    out->fill.clear();
    if (screen.size() < 3) return false;
    const float firstX = screen.front().x, lastX = screen.back().x;
    // Screen points lie inside the plot rectangle; a rectangle this far out
    // is drawn point by point rather than risk its columns' arithmetic.
    constexpr float kFar = 1e7f;
    if (!(lastX >= firstX) || !(firstX > -kFar) || !(lastX < kFar)) return false;
    const int firstColumn = static_cast<int>(std::floor(firstX));
    const int lastColumn = static_cast<int>(std::floor(lastX));
    if (screen.size() <= static_cast<size_t>(lastColumn - firstColumn) + 1) return false;

    std::vector<ImVec2>& line = out->line;
    std::vector<ImVec2>& fill = out->fill;
    int column = firstColumn;
    DebugPlotOpenColumn open{screen[0].y, screen[0].y, true};
    auto close = [&] {
        if (!open.holdsPoint) return;  // passed over by a gap's line
        const float x = std::max(firstX, std::min(lastX, static_cast<float>(column) + 0.5f));
        line.push_back(ImVec2(x, open.lo));
        line.push_back(ImVec2(x, open.hi));
    };
    fill.push_back(screen[0]);
    // The next column centre the fill has not taken: centres are taken in
    // order, each by the segment whose x range [start, end) holds it.
    int centre = static_cast<int>(std::ceil(firstX - 0.5f));
    for (size_t k = 1; k < screen.size(); ++k) {
        const ImVec2& p = screen[k - 1];
        const ImVec2& q = screen[k];
        if (!(q.x >= p.x)) {
            line.clear();
            out->gaps.clear();
            fill.clear();
            return false;
        }
        if (q.x > p.x) {
            const float slope = (q.y - p.y) / (q.x - p.x);
            // Heights on one segment lie on a line: its first and last do.
            int taken = 0;
            ImVec2 lastTaken;
            for (float x = static_cast<float>(centre) + 0.5f; x < q.x; x = static_cast<float>(++centre) + 0.5f) {
                if (!(x > firstX && x < lastX)) continue;
                lastTaken = ImVec2(x, p.y + slope * (x - p.x));
                if (taken++ == 0) fill.push_back(lastTaken);
            }
            if (taken > 1) fill.push_back(lastTaken);
            if (static_cast<float>(column + 2) <= q.x) {
                out->gaps.push_back(p);
                out->gaps.push_back(q);
            }
            // Each column edge the segment crosses is reached on both sides.
            for (float edge = static_cast<float>(column + 1); edge <= q.x; edge = static_cast<float>(column + 1)) {
                const float y = p.y + slope * (edge - p.x);
                open.Reach(y);
                close();
                ++column;
                open = {y, y, false};
            }
        }
        open.Reach(q.y);
        open.holdsPoint = true;
    }
    close();
    fill.push_back(screen.back());
    return true;
}

void DebugPlot_Project(const DebugPlotSeries& series, const DebugPlotLimits& limits, const ImVec2& rectMin,
                       const ImVec2& rectMax, std::vector<ImVec2>* out) {
    out->clear();
    if (series.points == nullptr || series.count <= 0) return;
    const int stride = series.stride > 0 ? series.stride : 1;
    const int offset = ((series.offset % series.count) + series.count) % series.count;
    out->reserve(static_cast<size_t>(series.count));
    // Screen y grows downwards: the axis minimum is the bottom edge.
    const DebugPlotAxis x(limits.xMin, limits.xMax, rectMin.x, rectMax.x);
    const DebugPlotAxis y(limits.yMin, limits.yMax, rectMax.y, rectMin.y);
    const size_t step = static_cast<size_t>(stride);
    auto project = [&](int from, int to) {
        for (int k = from; k < to; ++k) {
            const ImVec2& p = series.points[static_cast<size_t>(k) * step];
            out->push_back(ImVec2(x.Map(p.x), y.Map(p.y)));
        }
    };
    // Ring order: from the offset to the end, then from the start.
    project(offset, series.count);
    project(0, offset);
}

DebugPlotLimits DebugPlot_Fit(const std::vector<DebugPlotSeries>& series) {
    DebugPlotLimits limits;
    bool any = false;
    for (const DebugPlotSeries& s : series) {
        const int stride = s.stride > 0 ? s.stride : 1;
        for (int k = 0; s.points != nullptr && k < s.count; ++k) {
            const ImVec2& p = s.points[static_cast<size_t>(k) * static_cast<size_t>(stride)];
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            if (!any) limits = {p.x, p.x, p.y, p.y};
            any = true;
            limits.xMin = std::min<double>(limits.xMin, p.x), limits.xMax = std::max<double>(limits.xMax, p.x);
            limits.yMin = std::min<double>(limits.yMin, p.y), limits.yMax = std::max<double>(limits.yMax, p.y);
        }
    }
    if (limits.xMax == limits.xMin) limits.xMin -= 1, limits.xMax += 1;
    if (limits.yMax == limits.yMin) limits.yMin -= 1, limits.yMax += 1;
    return limits;
}

ImU32 DebugPlot_AutoColour(int n) {
    static const ImU32 kColours[] = {IM_COL32(0, 114, 189, 255),  IM_COL32(217, 83, 25, 255),
                                     IM_COL32(237, 177, 32, 255), IM_COL32(126, 47, 142, 255),
                                     IM_COL32(119, 172, 48, 255), IM_COL32(77, 190, 238, 255),
                                     IM_COL32(162, 20, 47, 255)};
    const int count = static_cast<int>(sizeof kColours / sizeof kColours[0]);
    return kColours[((n % count) + count) % count];
}

bool DebugPlot::Begin(const char* id, const ImVec2& size) {
    ImGui::PushID(id);
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float w = size.x > 0 ? size.x : std::max(1.0f, avail.x + size.x + 1.0f);
    const float h = size.y > 0 ? size.y : std::max(1.0f, avail.y + size.y + 1.0f);
    ImGui::Dummy(ImVec2(w, h));
    ImGui::PopID();
    m_min = cursor;
    m_max = ImVec2(cursor.x + w, cursor.y + h);
    m_series.clear();
    m_owned.clear();
    m_xFixed = m_yFixed = false;
    seriesVertices = 0;
    if (!ImGui::IsItemVisible()) return false;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(m_min, m_max, ImGui::GetColorU32(ImGuiCol_FrameBg));
    return true;
}

void DebugPlot::SetXLimits(double lo, double hi) {
    m_limits.xMin = lo, m_limits.xMax = hi;
    m_xFixed = true;
}

void DebugPlot::SetYLimits(double lo, double hi) {
    m_limits.yMin = lo, m_limits.yMax = hi;
    m_yFixed = true;
}

void DebugPlot::Line(const DebugPlotSeries& series) { m_series.push_back(series); }

void DebugPlot::LineGetter(const char* label, ImVec2 (*getter)(void*, int), void* data, int count, ImU32 colour) {
    m_owned.emplace_back();
    std::vector<ImVec2>& points = m_owned.back();
    for (int k = 0; k < count; ++k) points.push_back(getter(data, k));
    m_series.push_back({label, points.data(), count, 0, 1, colour});
}

void DebugPlot::End() {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const DebugPlotLimits fitted = m_xFixed && m_yFixed ? m_limits : DebugPlot_Fit(m_series);
    DebugPlotLimits limits = m_limits;
    if (!m_xFixed) limits.xMin = fitted.xMin, limits.xMax = fitted.xMax;
    if (!m_yFixed) limits.yMin = fitted.yMin, limits.yMax = fitted.yMax;
    draw->PushClipRect(m_min, m_max, true);
    std::vector<ImVec2>& screen = s_debugPlotScreen;
    for (const DebugPlotSeries& series : m_series) {
        DebugPlot_Project(series, limits, m_min, m_max, &screen);
        if (screen.size() < 2) continue;
        const int before = draw->VtxBuffer.Size;
        const bool thinned = DebugPlot_Thin(screen, &s_debugPlotThinned);
        const std::vector<ImVec2>& fillPoints = thinned ? s_debugPlotThinned.fill : screen;
        // The area under the line at half the line's alpha, then the line.
        const ImU32 fill = (series.colour & ~IM_COL32_A_MASK) | (((series.colour >> IM_COL32_A_SHIFT) / 2) << IM_COL32_A_SHIFT);
        DebugPlotFillUnder(draw, fillPoints, m_max.y, fill);
        if (thinned) {
            DebugPlotColumnBars(draw, s_debugPlotThinned.line, series.colour);
            const std::vector<ImVec2>& gaps = s_debugPlotThinned.gaps;
            for (size_t k = 0; k + 1 < gaps.size(); k += 2) draw->AddPolyline(&gaps[k], 2, series.colour, 0, 1.0f);
        } else draw->AddPolyline(screen.data(), static_cast<int>(screen.size()), series.colour, 0, 1.0f);
        seriesVertices += draw->VtxBuffer.Size - before;
    }
    draw->PopClipRect();
    // The legend: one swatch and label per series, laid out right to left
    // from the north-east corner.
    float x = m_max.x - 6.0f;
    const float y = m_min.y + 4.0f;
    for (auto it = m_series.rbegin(); it != m_series.rend(); ++it) {
        const char* label = it->label != nullptr ? it->label : "";
        const ImVec2 text = ImGui::CalcTextSize(label);
        x -= text.x;
        draw->AddText(ImVec2(x, y), ImGui::GetColorU32(ImGuiCol_Text), label);
        x -= text.y + 4.0f;
        draw->AddRectFilled(ImVec2(x, y + 2), ImVec2(x + text.y - 4, y + text.y - 2), it->colour);
        x -= 10.0f;
    }
}
