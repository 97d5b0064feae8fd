// The integral of a parameter channel between two positions.
#include "Files/Sequence/ChannelIntegral.h"

#include <algorithm>

float ChannelPoints_Integrate(const std::vector<ChannelPoint>& points, int32_t interpolation, float start,
                              float head) {
    const size_t n = points.size();
    if (n == 0 || !(head - start > 0)) return 0;
    if (n == 1) return std::max(0.0f, (head - start) * points[0].y);
    float sum = 0;
    const float before = std::min(points[0].x, head) - start;
    if (before > 0) sum += before * points[0].y;
    size_t reached = 0;
    for (size_t i = 1; i < n && points[i - 1].x < head; ++i) {
        const ChannelPoint a = points[i - 1], b = points[i];
        reached = i;
        // Only the part of the segment after the start counts.
        const float from = std::max(a.x, start);
        const float to = std::min(b.x, head);
        const float width = to - from;
        if (!(width > 0)) continue;
        if (interpolation == 1) {
            const float slope = (b.y - a.y) / (b.x - a.x);
            const float atFrom = a.y + slope * (from - a.x);
            sum += atFrom * width + 0.5f * slope * width * width;
        } else {
            sum += width * a.y;
        }
    }
    // Past the last point reached its value holds, from the start on when
    // the start lies beyond that point too.
    const ChannelPoint& last = points[reached];
    if (head > last.x) sum += (head - std::max(last.x, start)) * last.y;
    return std::max(0.0f, sum);
}
