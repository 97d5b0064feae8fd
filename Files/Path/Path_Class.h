#pragma once
// A path asset: control points (x, y, speed) followed as straight segments or
// smoothed into a curve, open or closed. Every change of points or settings
// rebuilds the computed list (the points actually walked, with their
// cumulative lengths), so a position along the path costs one scan and one
// interpolation and never touches the control points.
//
// Used by the path table (Path_Main.h), instance path following, the motion
// planners (which fill paths with AddPoint/Clear/Reverse) and draw_path.
#include <cstdint>

// A control point. Speed is a factor where 100 is normal speed.
struct PathPoint {
    float x, y, speed;
};

// One entry of the computed list; length runs from the first entry to this one.
struct PathComputedPoint {
    float x, y, speed, length;
};

constexpr int32_t PATH_KIND_STRAIGHT = 0;
constexpr int32_t PATH_KIND_SMOOTH = 1;
constexpr int32_t PATH_MAX_PRECISION = 8;
// Bytes of one control point in the game file: f32 x, y, speed.
constexpr uint32_t PATH_FILE_POINT_BYTES = 12;

class CPath {
public:
    // No points, straight, closed, precision 4.
    CPath();
    ~CPath();
    CPath(const CPath&) = delete;
    CPath& operator=(const CPath&) = delete;

    // Takes kind and precision as the game file gives them (kept within the
    // ranges scripts can set) and `count` points of PATH_FILE_POINT_BYTES
    // each, little-endian; the caller has checked that they lie in the file.
    void Load(int32_t kind, bool closed, int32_t precision, const uint8_t* points, int32_t count);

    // Kind 0 or 1, any other value stores 0.
    void SetKind(int32_t kind);
    void SetClosed(bool closed);
    // Clamped to 0..PATH_MAX_PRECISION.
    void SetPrecision(int32_t precision);

    int32_t GetKind() const { return m_kind; }
    bool GetClosed() const { return m_closed; }
    int32_t GetPrecision() const { return m_precision; }
    int32_t GetCount() const { return m_count; }
    // The total length of the computed list.
    float GetLength() const { return m_length; }
    // The control point at index; outside 0..count-1 the point (0, 0, speed 1).
    PathPoint GetPoint(int32_t index) const;

    // Position and point speed at fraction t of the length (t clamped to
    // 0..1); an empty path gives (0, 0) and speed 100.
    void GetPosition(float t, float* x, float* y, float* speed) const;
    // The same, starting from the step of the computed list `*segment` names
    // (a follower's last one; -1 for none, any stale value is only slower),
    // and leaving there the step it used when it used one.
    void GetPositionNear(float t, int32_t* segment, float* x, float* y, float* speed) const;
    // Where the path starts (its position at t = 0), without a search.
    void GetStart(float* x, float* y) const {
        *x = m_computedCount > 0 ? m_computed[0].x : 0;
        *y = m_computedCount > 0 ? m_computed[0].y : 0;
    }
    float GetX(float t) const;
    float GetY(float t) const;
    float GetSpeed(float t) const;

    // Point edits. An index out of range does nothing (and does not recompute).
    int32_t AddPoint(float x, float y, float speed);                // returns the new point's index
    void InsertPoint(int32_t index, float x, float y, float speed);  // index 0..count
    void ChangePoint(int32_t index, float x, float y, float speed);  // index 0..count-1
    void DeletePoint(int32_t index);                                 // index 0..count-1
    // Frees the points and the computed list; length 0.
    void Clear();
    // Replaces kind, closed flag and every point at once (the planners'
    // routes), rebuilding the computed list once; storage large enough is
    // kept, so a route no longer than an earlier one allocates nothing.
    void SetPoints(int32_t kind, bool closed, const PathPoint* points, int32_t count);

    // Whole-path changes; the speeds never change.
    void Reverse();
    void Shift(float dx, float dy);
    void Mirror();               // x about the centre
    void Flip();                 // y about the centre
    void Rotate(float degrees);  // about the centre; positive turns counter-clockwise on screen
    void Scale(float sx, float sy);
    // Appends copies of the other path's points; nothing for null or no points.
    void Append(const CPath* other);
    // Copies kind, closed, precision and points of the other path.
    void Assign(const CPath* other);
    // The middle of the control points' bounding box; (0, 0) without points.
    void GetCenter(float* x, float* y) const;

    // Draws the path as a line strip in the draw colour at the draw depth:
    // absolute, offset by (x, y); otherwise moved so that it starts at (x, y).
    void Draw(bool absolute, float x, float y) const;

    int32_t GetComputedCount() const { return m_computedCount; }
    const PathComputedPoint* GetComputed() const { return m_computed; }

private:
    void Compute();
    void ComputeStraight();
    void ComputeSmooth();
    void Subdivide(int32_t depth, const float* s, const float* k, const float* e);
    void ComputeLength();
    void AddComputedPoint(float x, float y, float speed);
    bool ReserveComputed(int32_t capacity);
    bool ReservePoints(int32_t capacity);
    // Runs `change` on every point in coordinates relative to the centre.
    template <typename Change>
    void TransformAboutCenter(Change change);

    int32_t m_pointCapacity = 0;
    PathPoint* m_points = nullptr;
    int32_t m_computedCapacity = 0;
    PathComputedPoint* m_computed = nullptr;
    int32_t m_count = 0;
    int32_t m_kind = PATH_KIND_STRAIGHT;
    bool m_closed = true;
    int32_t m_precision = 4;
    int32_t m_computedCount = 0;
    float m_length = 0;
};
