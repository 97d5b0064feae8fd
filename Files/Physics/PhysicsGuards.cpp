/*
 * Tests point lists before they reach the library and reports refusals. The two point tests only
 * answer yes or no; the caller then hands a reason to PhysicsGuard_Refuse, which stays silent
 * until Physics_EnableAssertReporting has been called. Nothing here turns reporting off again.
 */
#include "Files/Physics/PhysicsGuards.h"

#include <algorithm>
#include <vector>

#include "Files/Base/ErrorHook.h"
#include "Files/Physics/Physics.h"

namespace {
bool s_assertReporting = false;

// Above 0 when o, a, b turn from x towards y, and 0 when they lie in line.
float Cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}
}  // namespace

void Physics_EnableAssertReporting() { s_assertReporting = true; }

bool PhysicsGuard_Refuse(const char* text) {
    if (s_assertReporting) ErrorHook_Report("%s", text);
    return false;
}

bool PhysicsGuard_PolygonPointsValid(const b2Vec2* points, int32_t count) {
    if (count < 3 || count > b2_maxPolygonVertices) return false;
    // The library welds points closer than half its linear slop.
    const float weld = 0.5f * b2_linearSlop;
    std::vector<b2Vec2> kept;
    for (int32_t i = 0; i < count; ++i) {
        if (!Physics_Finite(points[i])) return false;
        bool unique = true;
        for (const b2Vec2& k : kept)
            if (b2DistanceSquared(points[i], k) < weld * weld) unique = false;
        if (unique) kept.push_back(points[i]);
    }
    if (kept.size() < 3) return false;
    // The hull by the monotone chain, then its area.
    std::sort(kept.begin(), kept.end(), [](const b2Vec2& a, const b2Vec2& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    // Room for the lower and the upper pass; dropping turns of 0 or less also removes points lying
    // in line.
    std::vector<b2Vec2> hull(2 * kept.size());
    size_t k = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], kept[i]) <= 0) --k;
        hull[k++] = kept[i];
    }
    for (size_t i = kept.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], kept[i - 1]) <= 0) --k;
        hull[k++] = kept[i - 1];
    }
    // The upper pass ends on the starting point again, so one entry is a repeat.
    const size_t corners = k - 1;
    if (corners < 3) return false;
    float area = 0;
    // A fan of triangles from the first corner: a unit square gives 0.5 + 0.5 = 1.
    for (size_t i = 1; i + 1 < corners; ++i) area += 0.5f * Cross(hull[0], hull[i], hull[i + 1]);
    return area > b2_epsilon * 4.0f;
}

bool PhysicsGuard_ChainPointsValid(const b2Vec2* points, int32_t count, bool loop) {
    if (count < (loop ? 3 : 2)) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!Physics_Finite(points[i])) return false;
    const float slop = b2_linearSlop * b2_linearSlop;
    // Only neighbours are compared, so a chain may come back to an earlier point.
    for (int32_t i = 1; i < count; ++i)
        if (b2DistanceSquared(points[i - 1], points[i]) <= slop) return false;
    if (loop && b2DistanceSquared(points[count - 1], points[0]) <= slop) return false;
    return true;
}
