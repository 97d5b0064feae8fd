// The computed list of a path (the points actually walked, with cumulative
// lengths) and positions along it. All arithmetic is in 32-bit floats.
#include <cmath>

#include "Files/Path/Path_Class.h"
#include "Platform/MemoryManager.h"

namespace {

// A point as the triple x, y, speed, so the curve treats speed like a coordinate.
struct CurveTriple {
    float v[3];
};

CurveTriple CurveMid(const PathPoint& a, const PathPoint& b) {
    return {{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.speed + b.speed) * 0.5f}};
}

float CurvePlanarSquare(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1];
    return dx * dx + dy * dy;
}

// The step that holds distance d: the first i in 0..count-2 whose next
// entry lies beyond d (d < length[i+1]), else count-2. The lengths never
// decrease, so halving the range finds the same step as walking it.
int32_t PathSegmentAt(const PathComputedPoint* c, int32_t count, float d) {
    int32_t low = 0, high = count - 2;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (d < c[middle + 1].length) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

// The same step, tried first at `hint` and the step after it (a follower
// moves a little each step, so one of them mostly holds d), searched for
// when neither does. A step is the answer exactly when no earlier one holds
// d and it does, so checking both of its ends gives the search's answer.
// `hint` is not negative.
int32_t PathSegmentNear(const PathComputedPoint* c, int32_t count, float d, int32_t hint) {
    const int32_t last = count - 2;
    for (int32_t i = hint; i <= last && i - hint <= 1; ++i) {
        if ((i == 0 || !(d < c[i].length)) && (i == last || d < c[i + 1].length)) return i;
    }
    return PathSegmentAt(c, count, d);
}

}  // namespace

bool CPath::ReserveComputed(int32_t capacity) {
    if (capacity <= m_computedCapacity) return true;
    const uint64_t bytes = static_cast<uint64_t>(capacity) * sizeof(PathComputedPoint);
    void* block = m_computed ? MemoryManager::ReAlloc(m_computed, bytes, __FILE__, __LINE__)
                             : MemoryManager::Alloc(bytes, __FILE__, __LINE__, false);
    if (!block) return false;
    m_computed = static_cast<PathComputedPoint*>(block);
    m_computedCapacity = capacity;
    return true;
}

void CPath::AddComputedPoint(float x, float y, float speed) {
    if (m_computedCount >= m_computedCapacity && !ReserveComputed(m_computedCount + 1 + 10)) return;
    m_computed[m_computedCount++] = {x, y, speed, 0};
}

void CPath::Compute() {
    m_computedCount = 0;
    if (m_kind == PATH_KIND_SMOOTH) {
        ComputeSmooth();
    } else {
        ComputeStraight();
    }
    ComputeLength();
}

void CPath::ComputeStraight() {
    if (m_count == 0) return;
    for (int32_t i = 0; i < m_count; ++i) AddComputedPoint(m_points[i].x, m_points[i].y, m_points[i].speed);
    if (m_closed) AddComputedPoint(m_points[0].x, m_points[0].y, m_points[0].speed);
}

// Each segment is the quadratic curve from the middle of one side to the
// middle of the next, pulled toward the point between them. Open paths start
// and end on their end points.
void CPath::ComputeSmooth() {
    const int32_t n = m_count;
    if (n == 0) return;
    if (!m_closed) AddComputedPoint(m_points[0].x, m_points[0].y, m_points[0].speed);
    const int32_t segments = m_closed ? n : n - 2;
    for (int32_t i = 0; i < segments; ++i) {
        const PathPoint& a = m_points[i % n];
        const PathPoint& k = m_points[(i + 1) % n];
        const PathPoint& b = m_points[(i + 2) % n];
        const CurveTriple s = CurveMid(a, k), e = CurveMid(k, b);
        const float control[3] = {k.x, k.y, k.speed};
        Subdivide(m_precision, s.v, control, e.v);
    }
    if (m_closed) {
        if (m_computedCount > 0) {
            const PathComputedPoint first = m_computed[0];
            AddComputedPoint(first.x, first.y, first.speed);
        }
    } else {
        const PathPoint& last = m_points[n - 1];
        AddComputedPoint(last.x, last.y, last.speed);
    }
}

void CPath::Subdivide(int32_t depth, const float* s, const float* k, const float* e) {
    if (depth <= 0) return;
    float m[3], sk[3], ke[3];
    for (int c = 0; c < 3; ++c) {
        m[c] = ((k[c] + (s[c] + k[c])) + e[c]) * 0.25f;
        sk[c] = (s[c] + k[c]) * 0.5f;
        ke[c] = (k[c] + e[c]) * 0.5f;
    }
    if (CurvePlanarSquare(s, k) > 16.0f) Subdivide(depth - 1, s, sk, m);
    AddComputedPoint(m[0], m[1], m[2]);
    if (CurvePlanarSquare(k, e) > 16.0f) Subdivide(depth - 1, m, ke, e);
}

void CPath::ComputeLength() {
    m_length = 0;
    if (m_computedCount == 0) return;
    m_computed[0].length = 0;
    for (int32_t i = 1; i < m_computedCount; ++i) {
        const float dx = m_computed[i].x - m_computed[i - 1].x;
        const float dy = m_computed[i].y - m_computed[i - 1].y;
        m_length += std::sqrt(dx * dx + dy * dy);
        m_computed[i].length = m_length;
    }
}

void CPath::GetPosition(float t, float* x, float* y, float* speed) const {
    int32_t anywhere = -1;
    GetPositionNear(t, &anywhere, x, y, speed);
}

void CPath::GetPositionNear(float t, int32_t* segment, float* x, float* y, float* speed) const {
    *x = 0;
    *y = 0;
    *speed = 100;
    if (m_computedCount == 0) return;
    const PathComputedPoint* c = m_computed;
    const PathComputedPoint* at = nullptr;
    if (m_computedCount == 1 || m_length == 0) {
        at = &c[0];
    } else {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        if (t == 0) at = &c[0];
        if (t == 1) at = &c[m_computedCount - 1];
    }
    if (at == nullptr) {
        const float d = t * m_length;
        const int32_t i = *segment < 0 ? PathSegmentAt(c, m_computedCount, d)
                                       : PathSegmentNear(c, m_computedCount, d, *segment);
        *segment = i;
        const float segment = c[i + 1].length - c[i].length;
        if (segment == 0) {
            at = &c[i];
        } else {
            const float along = d - c[i].length;
            *x = (c[i + 1].x - c[i].x) * along / segment + c[i].x;
            *y = (c[i + 1].y - c[i].y) * along / segment + c[i].y;
            *speed = (c[i + 1].speed - c[i].speed) * along / segment + c[i].speed;
            return;
        }
    }
    *x = at->x;
    *y = at->y;
    *speed = at->speed;
}

float CPath::GetX(float t) const {
    float x, y, speed;
    GetPosition(t, &x, &y, &speed);
    return x;
}

float CPath::GetY(float t) const {
    float x, y, speed;
    GetPosition(t, &x, &y, &speed);
    return y;
}

float CPath::GetSpeed(float t) const {
    float x, y, speed;
    GetPosition(t, &x, &y, &speed);
    return speed;
}
