// The path object's state and every change of its points or settings; each
// change ends by rebuilding the computed list (Path_Compute.cpp).
#include "Files/Path/Path_Class.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Files/Runner/GameImage.h"
#include "Platform/MemoryManager.h"

namespace {

// With the limit at 8, a precision of 12 becomes 8 and -3 becomes 0.
int32_t ClampPathPrecision(int32_t precision) {
    return precision < 0 ? 0 : (precision > PATH_MAX_PRECISION ? PATH_MAX_PRECISION : precision);
}

}  // namespace

CPath::CPath() = default;

CPath::~CPath() {
    MemoryManager::Free(m_points);
    MemoryManager::Free(m_computed);
}

// Only ever grows the array and leaves m_count alone. On failure the old points and capacity stay
// as they were, so callers can return with the path unchanged.
bool CPath::ReservePoints(int32_t capacity) {
    if (capacity <= m_pointCapacity) return true;
    // Widened before multiplying so that a large count cannot overflow 32 bits.
    const uint64_t bytes = static_cast<uint64_t>(capacity) * sizeof(PathPoint);
    void* block = m_points ? MemoryManager::ReAlloc(m_points, bytes, __FILE__, __LINE__)
                           : MemoryManager::Alloc(bytes, __FILE__, __LINE__, false);
    if (!block) return false;
    m_points = static_cast<PathPoint*>(block);
    m_pointCapacity = capacity;
    return true;
}

// A precision outside 0..8 from the file would make the curve's subdivision
// run 2^precision deep (or, below 0, never stop on depth), so it is held to
// the range scripts can set.
void CPath::Load(int32_t kind, bool closed, int32_t precision, const uint8_t* points, int32_t count) {
    Clear();
    m_kind = kind;
    m_closed = closed;
    m_precision = ClampPathPrecision(precision);
    if (count > 0 && ReservePoints(count)) {
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* p = points + static_cast<uint64_t>(i) * PATH_FILE_POINT_BYTES;
            // A point in the file is three little-endian floats: x at byte 0, y at 4 and speed at
            // 8.
            m_points[i] = {ReadF32LE(p), ReadF32LE(p + 4), ReadF32LE(p + 8)};
        }
        // Set only after the points are read; if the reservation fails, the path stays empty and
        // is still computed.
        m_count = count;
    }
    Compute();
}

// A bad count or a failed reservation returns before anything changes. The points must not come
// from this path's own array, which the reservation may move. A count of 0 empties the path but
// keeps its buffer.
void CPath::SetPoints(int32_t kind, bool closed, const PathPoint* points, int32_t count) {
    if (count < 0 || !ReservePoints(count)) return;
    m_kind = (kind == PATH_KIND_STRAIGHT || kind == PATH_KIND_SMOOTH) ? kind : PATH_KIND_STRAIGHT;
    m_closed = closed;
    if (count > 0) std::memcpy(m_points, points, static_cast<size_t>(count) * sizeof(PathPoint));
    m_count = count;
    // A straight list walks every point, and the first again when closed.
    if (m_kind == PATH_KIND_STRAIGHT) ReserveComputed(count + 1);
    Compute();
}

void CPath::SetKind(int32_t kind) {
    m_kind = (kind == PATH_KIND_STRAIGHT || kind == PATH_KIND_SMOOTH) ? kind : PATH_KIND_STRAIGHT;
    Compute();
}

void CPath::SetClosed(bool closed) {
    m_closed = closed;
    Compute();
}

void CPath::SetPrecision(int32_t precision) {
    m_precision = ClampPathPrecision(precision);
    Compute();
}

// An index out of range gives a point at the origin with speed 1.
PathPoint CPath::GetPoint(int32_t index) const {
    if (index < 0 || index >= m_count) return {0, 0, 1};
    return m_points[index];
}

int32_t CPath::AddPoint(float x, float y, float speed) {
    InsertPoint(m_count, x, y, speed);
    return m_count - 1;
}

// An index equal to m_count appends; a greater one is ignored.
void CPath::InsertPoint(int32_t index, float x, float y, float speed) {
    if (index < 0 || index > m_count) return;
    // Reserves six places at a time, so an empty path gets room for 6 points and the next growth
    // comes at the seventh.
    if (m_count >= m_pointCapacity && !ReservePoints(m_count + 6)) return;
    // Runs from the end so that no point is overwritten before it has moved: inserting at 1 in A,
    // B, C moves C to 3, then B to 2.
    for (int32_t i = m_count; i > index; --i) m_points[i] = m_points[i - 1];
    m_points[index] = {x, y, speed};
    ++m_count;
    Compute();
}

void CPath::ChangePoint(int32_t index, float x, float y, float speed) {
    if (index < 0 || index >= m_count) return;
    m_points[index] = {x, y, speed};
    Compute();
}

void CPath::DeletePoint(int32_t index) {
    if (index < 0 || index >= m_count) return;
    for (int32_t i = index; i < m_count - 1; ++i) m_points[i] = m_points[i + 1];
    --m_count;
    Compute();
}

// Frees both lists but keeps kind, closed and precision. It does not rebuild, so Load and Assign
// can call it first and compute once at the end.
void CPath::Clear() {
    MemoryManager::Free(m_points);
    MemoryManager::Free(m_computed);
    m_points = nullptr;
    m_computed = nullptr;
    m_pointCapacity = m_computedCapacity = 0;
    m_count = m_computedCount = 0;
    m_length = 0;
}

void CPath::Reverse() {
    if (m_count < 2) return;
    // With four points it swaps 0 with 3 and 1 with 2. With five, the last round swaps the middle
    // point with itself, which changes nothing.
    for (int32_t k = 0; k <= (m_count - 1) / 2; ++k) std::swap(m_points[k], m_points[m_count - 1 - k]);
    Compute();
}

void CPath::Shift(float dx, float dy) {
    for (int32_t i = 0; i < m_count; ++i) {
        m_points[i].x += dx;
        m_points[i].y += dy;
    }
    Compute();
}

// The centre is the middle of the bounding box, not the average of the points: x values 0, 0 and
// 10 give 5.
void CPath::GetCenter(float* x, float* y) const {
    if (m_count == 0) {
        *x = *y = 0;
        return;
    }
    float minX = 100000000.0f, minY = 100000000.0f, maxX = -100000000.0f, maxY = -100000000.0f;
    for (int32_t i = 0; i < m_count; ++i) {
        minX = std::fmin(minX, m_points[i].x);
        maxX = std::fmax(maxX, m_points[i].x);
        minY = std::fmin(minY, m_points[i].y);
        maxY = std::fmax(maxY, m_points[i].y);
    }
    *x = (minX + maxX) * 0.5f;
    *y = (minY + maxY) * 0.5f;
}

// Shifting to the centre, changing and shifting back each rebuild the list in
// turn; the points alone decide the result, so one rebuild at the end gives
// the same path.
template <typename Change>
void CPath::TransformAboutCenter(Change change) {
    float cx, cy;
    // Taken once before the loop, because moving points would shift the box while it is in use.
    // The change sees coordinates relative to this centre.
    GetCenter(&cx, &cy);
    for (int32_t i = 0; i < m_count; ++i) {
        PathPoint& p = m_points[i];
        p.x += -cx;
        p.y += -cy;
        change(p);
        p.x += cx;
        p.y += cy;
    }
    Compute();
}

void CPath::Mirror() {
    // With the centre at x = 5, a point at 2 becomes -3, then 3, and ends at 8.
    TransformAboutCenter([](PathPoint& p) { p.x = -p.x; });
}

void CPath::Flip() {
    TransformAboutCenter([](PathPoint& p) { p.y = -p.y; });
}

void CPath::Rotate(float degrees) {
    const float r = degrees * 3.1415927f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    TransformAboutCenter([c, s](PathPoint& p) {
        // Both coordinates are copied first, since the second line needs the old x. At 90 degrees
        // (1, 0) becomes (0, -1), a counter-clockwise turn where y grows downwards.
        const float x = p.x, y = p.y;
        p.x = c * x + s * y;
        p.y = c * y - s * x;
    });
}

// A factor of 0 collapses that axis onto the centre, and a negative one also mirrors it.
void CPath::Scale(float sx, float sy) {
    TransformAboutCenter([sx, sy](PathPoint& p) {
        p.x *= sx;
        p.y *= sy;
    });
}

void CPath::Append(const CPath* other) {
    if (!other || other->m_count == 0) return;
    // Appending a path to itself reads the points before they move.
    const int32_t added = other->m_count;
    if (!ReservePoints(m_count + added)) return;
    // other->m_points is read after the reservation, so it is also right when other is this path
    // and the array has just moved.
    std::memmove(m_points + m_count, other->m_points, static_cast<size_t>(added) * sizeof(PathPoint));
    m_count += added;
    Compute();
}

void CPath::Assign(const CPath* other) {
    // Assigning a path to itself must stop here, because Clear would free the points about to be
    // copied.
    if (!other || other == this) return;
    Clear();
    m_kind = other->m_kind;
    m_closed = other->m_closed;
    m_precision = other->m_precision;
    if (other->m_count > 0 && ReservePoints(other->m_count)) {
        std::memcpy(m_points, other->m_points, static_cast<size_t>(other->m_count) * sizeof(PathPoint));
        m_count = other->m_count;
    }
    Compute();
}
