// Path geometry: the walked list, lengths and positions of straight and
// smooth paths, against values computed on their own by path_geometry.py, and
// the degenerate paths and clamps the path object must get right.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Files/Path/Path_Class.h"

namespace {

// Checks CPath on its own, without the path table: each test builds a local path point by point
// and then reads back its walked list, length or positions. Expectations come from rows of
// precomputed numbers, from lists written out by hand, and from a plain walk along the list that
// stands in for the faster lookup. The point triple serves both as input and as expected entry,
// since a walked entry has the same x, y and speed plus its running length. Nearly all tests edit
// first and read afterwards, so they also show that settings and point edits reach the list.
struct Point3 {
    float x, y, speed;
};

// A new path is closed, straight and of precision 4, so all three settings are written before the
// points go in and no row depends on a default.
void Fill(CPath& path, const std::vector<Point3>& points, int kind, bool closed, int precision) {
    path.SetKind(kind);
    path.SetClosed(closed);
    path.SetPrecision(precision);
    for (const Point3& p : points) path.AddPoint(p.x, p.y, p.speed);
}

struct Probe {
    // t is a fraction of the whole length, not a distance. On the open straight row 0.37 of 300 is
    // 111: 100 along the first side and 11 down the second, which gives (110, 31) and the speed 50
    // + 100 * 11 / 200 = 55.5.
    float t, x, y, speed;
};

struct GeometryCase {
    const char* name;
    std::vector<Point3> points;
    int kind;
    bool closed;
    int precision;
    // A smooth corner split to depth p adds 2^p - 1 entries. Four open points at precision 4 give
    // 2 * 15 plus the two ends, 32; five closed points at precision 3 give 5 * 7 plus the repeated
    // first entry, 36. At precision 8 the closed triangle would have 766, but short legs end the
    // splitting early and leave 280.
    int computed;  // entries of the walked list
    // Includes the side back to the first point when the path is closed: the square of side 50
    // measures 200, not 150.
    float length;
    std::vector<Probe> probes;
};

// Rows printed by path_geometry.py (positions at t away from segment ends).
const GeometryCase kGeometry[] = {
    {"open smooth", {{0, 0, 100}, {100, 0, 50}, {100, 100, 100}, {0, 100, 200}}, 1, false, 4, 32, 262.2455f,
     {{0.13f, 34.0917f, 0.1188f, 83.0135f}, {0.37f, 91.5823f, 17.5050f, 62.9613f},
      {0.61f, 94.2632f, 77.9975f, 94.7356f}, {0.89f, 28.8468f, 99.8995f, 171.1029f}}},
    {"closed smooth", {{0, 0, 100}, {120, 10, 80}, {150, 90, 120}, {60, 140, 100}, {-20, 70, 60}}, 1, true, 3, 36,
     427.4985f,
     {{0.13f, 123.2760f, 30.7760f, 91.3590f}, {0.37f, 104.1024f, 114.6710f, 109.5854f},
      {0.61f, 11.9422f, 97.2464f, 76.1796f}, {0.89f, 27.4703f, 5.9557f, 93.2046f}}},
    {"closed smooth deep", {{0, 0, 100}, {400, 0, 100}, {200, 300, 50}}, 1, true, 8, 280, 773.6065f,
     {{0.13f, 301.3044f, 17.3456f, 97.1091f}, {0.37f, 280.7121f, 176.1376f, 70.6437f},
      {0.61f, 125.3160f, 183.1643f, 69.4726f}, {0.89f, 118.8202f, 9.3544f, 98.4409f}}},
    {"open straight", {{10, 20, 100}, {110, 20, 50}, {110, 220, 150}}, 0, false, 4, 3, 300.0f,
     {{0.13f, 49, 20, 80.5f}, {0.37f, 110, 31, 55.5f}, {0.61f, 110, 103, 91.5f}, {0.89f, 110, 187, 133.5f}}},
    {"closed straight", {{0, 0, 100}, {50, 0, 100}, {50, 50, 100}, {0, 50, 100}}, 0, true, 4, 5, 200.0f,
     {{0.13f, 26, 0, 100}, {0.37f, 50, 24, 100}, {0.61f, 28, 50, 100}, {0.89f, 0, 22, 100}}},
};

TEST(PathGeometry, WalkedListLengthAndPositionsMatchTheIndependentComputation) {
    for (const GeometryCase& c : kGeometry) {
        SCOPED_TRACE(c.name);
        CPath path;
        Fill(path, c.points, c.kind, c.closed, c.precision);
        EXPECT_EQ(c.computed, path.GetComputedCount());
        // The tolerance grows with the length, 0.3 for the path of 300, while positions below are
        // held to a fixed 0.002.
        EXPECT_NEAR(c.length, path.GetLength(), 1e-3f * c.length);
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(p.t);
            float x, y, speed;
            path.GetPosition(p.t, &x, &y, &speed);
            EXPECT_NEAR(p.x, x, 2e-3f);
            EXPECT_NEAR(p.y, y, 2e-3f);
            EXPECT_NEAR(p.speed, speed, 2e-3f);
            // The single-value getters must give exactly the float GetPosition gives, so these
            // compare without a tolerance.
            EXPECT_EQ(x, path.GetX(p.t));
            EXPECT_EQ(y, path.GetY(p.t));
            EXPECT_EQ(speed, path.GetSpeed(p.t));
        }
    }
}

// The walked list of the small and degenerate paths, entry by entry.
struct ListCase {
    const char* name;
    std::vector<Point3> points;
    int kind;
    bool closed;
    int precision;
    // Order matters here, and a closed path's repeated first entry is listed too.
    std::vector<Point3> walked;
};

// A smooth corner is a curve from the middle of one side to the middle of the next, pulled towards
// the corner point. Its midpoint weighs the three by 1/4, 1/2 and 1/4: around (40, 0) the sides'
// middles are (20, 0) and (40, 20), so x is 5 + 20 + 10 = 35 and y is 0 + 0 + 5 = 5.
const ListCase kLists[] = {
    {"no points", {}, 1, true, 4, {}},
    {"open straight, one point", {{5, 6, 70}}, 0, false, 4, {{5, 6, 70}}},
    {"closed straight, one point", {{5, 6, 70}}, 0, true, 4, {{5, 6, 70}, {5, 6, 70}}},
    {"open smooth, one point", {{5, 6, 70}}, 1, false, 4, {{5, 6, 70}, {5, 6, 70}}},
    {"open smooth, two points", {{0, 0, 100}, {40, 0, 50}}, 1, false, 4, {{0, 0, 100}, {40, 0, 50}}},
    {"open smooth, three points, precision 0", {{0, 0, 100}, {40, 0, 50}, {40, 40, 10}}, 1, false, 0,
     {{0, 0, 100}, {40, 40, 10}}},
    // Each side's curve midpoint once, then the first again.
    {"closed smooth, precision 1", {{0, 0, 100}, {40, 0, 100}, {40, 40, 100}}, 1, true, 1,
     {{35, 5, 100}, {35, 30, 100}, {10, 5, 100}, {35, 5, 100}}},
    // Control legs of 4 units or less are not split any further.
    {"short legs stop the subdivision", {{0, 0, 100}, {6, 0, 100}, {6, 6, 100}}, 1, false, 8,
     {{0, 0, 100}, {5.25f, 0.75f, 100}, {6, 6, 100}}},
    {"unknown kind walks straight", {{0, 0, 100}, {40, 0, 100}}, 7, false, 4, {{0, 0, 100}, {40, 0, 100}}},
};

TEST(PathGeometry, SmallPathsWalkTheExpectedList) {
    for (const ListCase& c : kLists) {
        SCOPED_TRACE(c.name);
        CPath path;
        // Load takes the settings in one call, here with no points of its own. SetKind would not
        // do for the unknown kind, because it turns kinds such as 8 into 0 before a list is built
        // from them.
        path.Load(c.kind, c.closed, c.precision, nullptr, 0);
        for (const Point3& p : c.points) path.AddPoint(p.x, p.y, p.speed);
        // Stops the test on a wrong count, since the loop below indexes the path's list by the
        // expected size and would run past a shorter one.
        ASSERT_EQ(static_cast<int>(c.walked.size()), path.GetComputedCount());
        for (size_t i = 0; i < c.walked.size(); ++i) {
            const PathComputedPoint& got = path.GetComputed()[i];
            EXPECT_FLOAT_EQ(c.walked[i].x, got.x) << i;
            EXPECT_FLOAT_EQ(c.walked[i].y, got.y) << i;
            EXPECT_FLOAT_EQ(c.walked[i].speed, got.speed) << i;
        }
    }
}

TEST(PathGeometry, PositionsAtTheEndsAndOfEmptyAndPointPaths) {
    struct Case {
        const char* name;
        std::vector<Point3> points;
        bool closed;
        float t;
        Point3 expected;
    };
    // In the last row the length is 20 and t 0.5 asks for distance 10. The steps end at 10, 10 and
    // 20, so the third is the first to end beyond 10, and its start gives speed 50 rather than 20.
    // Two equal points have no length at all and answer with the first one's speed, 30.
    const Case cases[] = {
        {"empty path", {}, false, 0.5f, {0, 0, 100}},
        {"empty path below 0", {}, false, -2, {0, 0, 100}},
        {"one point", {{7, 8, 30}}, false, 0.7f, {7, 8, 30}},
        {"one point closed", {{7, 8, 30}}, true, 0.7f, {7, 8, 30}},
        {"two equal points", {{7, 8, 30}, {7, 8, 60}}, false, 0.5f, {7, 8, 30}},
        {"t below 0 clamps to the start", {{0, 0, 10}, {10, 0, 20}}, false, -0.5f, {0, 0, 10}},
        {"t above 1 clamps to the end", {{0, 0, 10}, {10, 0, 20}}, false, 1.5f, {10, 0, 20}},
        // Exactly 1 gives the last entry although the one before shares its length.
        {"t 1 with a repeated last point", {{0, 0, 10}, {10, 0, 20}, {10, 0, 90}}, false, 1, {10, 0, 90}},
        // A position on a repeated point lies in the first step that ends beyond it.
        {"on a repeated point", {{0, 0, 10}, {10, 0, 20}, {10, 0, 50}, {20, 0, 60}}, false, 0.5f, {10, 0, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPath path;
        // Has to be said for the open rows, because a new path is closed: the way back would
        // double the length of a two-point path and move every t.
        path.SetClosed(c.closed);
        for (const Point3& p : c.points) path.AddPoint(p.x, p.y, p.speed);
        float x, y, speed;
        path.GetPosition(c.t, &x, &y, &speed);
        EXPECT_FLOAT_EQ(c.expected.x, x);
        EXPECT_FLOAT_EQ(c.expected.y, y);
        EXPECT_FLOAT_EQ(c.expected.speed, speed);
    }
}

// The step a position falls in, found by walking the list from its start:
// the first whose next entry lies beyond the distance.
Point3 WalkedPosition(const CPath& path, float t) {
    // Needs a list of at least two entries and a t between 0 and 1; unlike GetPosition it neither
    // clamps nor handles an empty path.
    const PathComputedPoint* c = path.GetComputed();
    const int n = path.GetComputedCount();
    const float d = t * path.GetLength();
    // Stopping at n - 2 keeps i + 1 inside the list, so a distance that rounding puts at or past
    // the end falls in the last step.
    int i = 0;
    while (i < n - 2 && !(d < c[i + 1].length)) ++i;
    const float span = c[i + 1].length - c[i].length;
    // A last step of no length can still be chosen by the loop's bound, and dividing by its span
    // would give no number.
    if (span == 0) return {c[i].x, c[i].y, c[i].speed};
    const float along = d - c[i].length;
    // Multiplies before it divides. The test compares with exact equality, so another order of the
    // same arithmetic could round differently and fail it.
    return {(c[i + 1].x - c[i].x) * along / span + c[i].x, (c[i + 1].y - c[i].y) * along / span + c[i].y,
            (c[i + 1].speed - c[i].speed) * along / span + c[i].speed};
}

// Repeated points (steps of no length) and long runs of entries: every
// position is the one a walk along the list finds, also when the lookup
// starts from a follower's step hint, whatever the hint: none, the first or
// last step, one past the list, or the one the last lookup left, walking
// forwards and backwards.
TEST(PathGeometry, PositionsAgreeWithAWalkAlongTheList) {
    CPath path;
    path.SetClosed(false);
    const float xs[] = {0, 10, 10, 10, 25, 25, 40, 41, 41, 90};
    // Speeds rise by 10 from point to point, so the three compared values keep changing along the
    // path.
    for (int i = 0; i < 10; ++i) path.AddPoint(xs[i], static_cast<float>(i % 3), static_cast<float>(10 * i));
    for (int kind : {0, 1}) {
        path.SetKind(kind);
        SCOPED_TRACE(kind);
        // Read after SetKind, which rebuilds the list: straight, these ten open points give ten
        // entries, smooth they give more. The hints below are counted from this n.
        const int32_t n = path.GetComputedCount();
        // Both start as "no step" for each kind, since a step number kept from the other kind's
        // list would mean a different place.
        int32_t forwards = -1, backwards = -1;
        // Runs from 1 to 999, so t stays strictly between 0 and 1 and the answer comes from a step
        // rather than from the clamps at the ends.
        for (int k = 1; k < 1000; ++k) {
            const float ts[] = {static_cast<float>(k) / 1000, static_cast<float>(1000 - k) / 1000};
            for (float t : ts) {
                float x, y, speed;
                path.GetPosition(t, &x, &y, &speed);
                const Point3 walked = WalkedPosition(path, t);
                ASSERT_EQ(walked.x, x) << t;
                ASSERT_EQ(walked.y, y) << t;
                ASSERT_EQ(walked.speed, speed) << t;
                // One hint travels with rising t and the other with falling t. At k 500 both
                // values are 0.5, so both turns use the forward hint and the backward one goes
                // from 0.501 straight to 0.499.
                int32_t* carried = t == ts[0] ? &forwards : &backwards;
                // The list copies *carried before the loop starts, so the update at the bottom
                // does not alter the hints still to come. For the first t, -1 equals the carried
                // value, and that lookup supplies the first real step.
                for (int32_t hint : {-1, 0, n - 2, n - 1, n + 3, *carried}) {
                    // The lookup writes the step it found back through this pointer; a copy keeps
                    // the hint itself for the failure message.
                    int32_t segment = hint;
                    path.GetPositionNear(t, &segment, &x, &y, &speed);
                    ASSERT_EQ(walked.x, x) << t << " from step " << hint;
                    ASSERT_EQ(walked.y, y) << t << " from step " << hint;
                    ASSERT_EQ(walked.speed, speed) << t << " from step " << hint;
                    if (hint == *carried) *carried = segment;
                }
            }
        }
    }
}

TEST(PathGeometry, NewPathStateAndSettingClamps) {
    CPath path;
    EXPECT_EQ(0, path.GetKind());
    EXPECT_TRUE(path.GetClosed());
    EXPECT_EQ(4, path.GetPrecision());
    EXPECT_EQ(0, path.GetCount());
    EXPECT_EQ(0, path.GetLength());
    struct Setting {
        int value, kind, precision;
    };
    // One value goes to both setters. Precision is clamped to 0 to 8, while a kind other than 1
    // becomes 0 instead of the nearest valid one: 12 gives kind 0 and precision 8.
    for (const Setting s : {Setting{12, 0, 8}, {-3, 0, 0}, {2, 0, 2}, {1, 1, 1}, {0, 0, 0}, {8, 0, 8}}) {
        SCOPED_TRACE(s.value);
        path.SetKind(s.value);
        path.SetPrecision(s.value);
        EXPECT_EQ(s.kind, path.GetKind());
        EXPECT_EQ(s.precision, path.GetPrecision());
    }
    // The file's precision is held to the same range.
    path.Load(1, false, 12, nullptr, 0);
    EXPECT_EQ(8, path.GetPrecision());
    path.Load(1, false, -3, nullptr, 0);
    EXPECT_EQ(0, path.GetPrecision());
}

TEST(PathGeometry, PointEditsKeepTheirRangesAndRebuildTheList) {
    CPath path;
    path.SetClosed(false);
    // AddPoint returns the index of the new point, which is the count before the call.
    EXPECT_EQ(0, path.AddPoint(0, 0, 100));
    EXPECT_EQ(1, path.AddPoint(10, 0, 100));
    EXPECT_FLOAT_EQ(10, path.GetLength());
    path.InsertPoint(1, 0, 10, 50);  // 0,0 / 0,10 / 10,0
    EXPECT_EQ(3, path.GetCount());
    // The inserted point turns the single side of 10 into one side of 10 and a diagonal from (0,
    // 10) to (10, 0), the square root of 100 + 100.
    EXPECT_FLOAT_EQ(10 + std::sqrt(200.0f), path.GetLength());
    path.InsertPoint(3, 10, 10, 100);  // count appends
    EXPECT_EQ(4, path.GetCount());
    path.InsertPoint(5, 99, 99, 100);  // beyond: nothing
    path.InsertPoint(-1, 99, 99, 100);
    EXPECT_EQ(4, path.GetCount());
    path.ChangePoint(3, 10, 20, 100);
    EXPECT_FLOAT_EQ(20, path.GetPoint(3).y);
    path.ChangePoint(4, 1, 1, 1);  // count itself is out of range
    path.DeletePoint(4);
    EXPECT_EQ(4, path.GetCount());
    path.DeletePoint(0);
    // Deleting moves the later points down by one, so the former second point (0, 10) is now at
    // index 0.
    EXPECT_FLOAT_EQ(10, path.GetPoint(0).y);
    EXPECT_EQ(3, path.GetCount());
    // Three points are left, so 3 is the first index past the end.
    for (int index : {-1, 3, 99}) {
        const PathPoint p = path.GetPoint(index);
        EXPECT_EQ(0, p.x);
        EXPECT_EQ(0, p.y);
        EXPECT_EQ(1, p.speed) << "a missing point has speed 1";
    }
    path.Clear();
    EXPECT_EQ(0, path.GetCount());
    EXPECT_EQ(0, path.GetComputedCount());
    EXPECT_EQ(0, path.GetLength());
    // A long run of inserts at the front keeps every point.
    for (int i = 0; i < 50; ++i) path.InsertPoint(0, static_cast<float>(i), 0, 100);
    EXPECT_EQ(50, path.GetCount());
    // Each insert pushes the earlier ones back: the last, 49, stands in front and the first, 0, at
    // index 49.
    EXPECT_EQ(49, path.GetPoint(0).x);
    EXPECT_EQ(0, path.GetPoint(49).x);
}

// Transformations about the centre of the points' bounding box (here (20, 10)).
TEST(PathGeometry, TransformationsWorkAboutTheCentre) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*apply)(CPath&);
        std::vector<Point3> expected;
    };
    // The box runs from (0, 0) to (40, 20), so its middle is not the average of the points. For
    // the rotation (0, 0) lies at (-20, -10) from the centre, turns to (-10, 20) and lands on (10,
    // 30). For the scale the same offset becomes (-40, -5) and lands on (-20, 5).
    const Case cases[] = {
        {"mirror", [](CPath& p) { p.Mirror(); }, {{40, 0, 10}, {0, 0, 20}, {20, 20, 30}}},
        {"flip", [](CPath& p) { p.Flip(); }, {{0, 20, 10}, {40, 20, 20}, {20, 0, 30}}},
        // An offset (x, y) from the centre becomes (y, -x): counter-clockwise on screen.
        {"rotate 90", [](CPath& p) { p.Rotate(90); }, {{10, 30, 10}, {10, -10, 20}, {30, 10, 30}}},
        {"scale", [](CPath& p) { p.Scale(2, 0.5f); }, {{-20, 5, 10}, {60, 5, 20}, {20, 15, 30}}},
        {"shift", [](CPath& p) { p.Shift(3, -4); }, {{3, -4, 10}, {43, -4, 20}, {23, 16, 30}}},
        {"reverse", [](CPath& p) { p.Reverse(); }, {{20, 20, 30}, {40, 0, 20}, {0, 0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPath path;
        path.AddPoint(0, 0, 10);
        path.AddPoint(40, 0, 20);
        path.AddPoint(20, 20, 30);
        c.apply(path);
        ASSERT_EQ(3, path.GetCount());
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(c.expected[i].x, path.GetPoint(i).x, 1e-4f) << i;
            EXPECT_NEAR(c.expected[i].y, path.GetPoint(i).y, 1e-4f) << i;
            EXPECT_EQ(c.expected[i].speed, path.GetPoint(i).speed) << i;
        }
        // Holds because these paths are straight; a closed smooth list starts at a curve midpoint,
        // not at the first point.
        EXPECT_FLOAT_EQ(path.GetComputed()[0].x, path.GetPoint(0).x) << "the list follows the points";
    }
    CPath empty;
    // Started at 1 so that the zeros below prove GetCenter wrote both values for a path without
    // points.
    float cx = 1, cy = 1;
    empty.GetCenter(&cx, &cy);
    EXPECT_EQ(0, cx);
    EXPECT_EQ(0, cy);
    empty.Rotate(45);
    empty.Reverse();
    EXPECT_EQ(0, empty.GetCount());
}

TEST(PathGeometry, AssignAndAppendCopyPoints) {
    CPath source;
    source.SetKind(1);
    source.SetClosed(false);
    source.SetPrecision(2);
    source.AddPoint(0, 0, 100);
    source.AddPoint(30, 0, 100);
    source.AddPoint(30, 30, 100);
    CPath copy;
    // This point must be gone after Assign, which replaces the list: the count becomes 3, not 4.
    copy.AddPoint(5, 5, 5);
    copy.Assign(&source);
    EXPECT_EQ(1, copy.GetKind());
    EXPECT_FALSE(copy.GetClosed());
    EXPECT_EQ(2, copy.GetPrecision());
    EXPECT_EQ(3, copy.GetCount());
    EXPECT_EQ(source.GetComputedCount(), copy.GetComputedCount());
    EXPECT_FLOAT_EQ(source.GetLength(), copy.GetLength());

    CPath target;
    target.SetClosed(false);
    target.AddPoint(-10, 0, 50);
    target.Append(&source);
    EXPECT_EQ(4, target.GetCount());
    EXPECT_EQ(0, target.GetKind()) << "kind, closed and precision stay";
    // The target stays straight although the source is smooth, so the corner at (30, 0) is counted
    // in full and not rounded off.
    EXPECT_FLOAT_EQ(10 + 30 + 30, target.GetLength());
    target.Append(nullptr);
    CPath none;
    target.Append(&none);
    EXPECT_EQ(4, target.GetCount());
    // The list grows while it is being read, so the number of points to copy has to be fixed
    // beforehand. Four become eight, and index 4 repeats index 0.
    target.Append(&target);  // itself: its own points once more
    EXPECT_EQ(8, target.GetCount());
    EXPECT_EQ(-10, target.GetPoint(4).x);
}

}  // namespace
