// The point and rectangle tests against rectangles, triangles and circles,
// called through the registry as the VM calls them. Expected answers were
// worked out apart from the runner, with the tests' arithmetic (single
// precision where they read floats, the triangle in double) done by hand
// and in Python: edges, corners, corners given backwards, triangles
// without area, and NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Files/Support/Support_Triangle.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/LoadedGameTest.h"

namespace {

// Each ordered comparison with NaN is false, so a NaN coordinate can meet no "is within"
// condition, and the rows using it expect 0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row of a table: a label for the failure message, the call's arguments and the exact answer
// wanted.
struct Case {
    const char* what;
    // In the built-in's own order: the point or the first rectangle, then the shape it is tested
    // against. Call passes them on unchanged, so a swapped pair tests another shape.
    std::vector<double> args;
    // Compared exactly, which is sound because the answers are the whole numbers 0, 1 and 2.
    double expected;
};

class ShapePredicatesTest : public LoadedGameTest {
protected:
    ShapePredicatesTest() : LoadedGameTest({}) {}

    // Turns each number into a real RValue at the same position and calls the built-in by name. An
    // answer that is not a number becomes -100, which no row expects, so it fails the comparison.
    double Call(const char* name, std::vector<double> values) {
        std::vector<RValue> args(values.size());
        for (size_t i = 0; i < values.size(); ++i) RValue_InitReal(&args[i], values[i]);
        RValue result = CallBuiltinNamed(name, std::move(args));
        return RValue_IsNumber(&result) ? result.real : -100;
    }
    // EXPECT_EQ does not stop the loop, so one run reports each failing row with its label.
    void Check(const char* name, const std::vector<Case>& cases) {
        for (const Case& c : cases) EXPECT_EQ(Call(name, c.args), c.expected) << name << ": " << c.what;
    }
};

TEST_F(ShapePredicatesTest, PointInRectangleIncludesEdgesAndTakesCornersAsGiven) {
    ASSERT_TRUE(Load(""));
    // Near 10 a float's step is about 0.00000095, so 10.000001 stays above 10 and is outside. With
    // the corners 10, 10, 0, 0 the x range runs from 10 down to 0, and 5 cannot lie in it.
    Check("point_in_rectangle", {
                                    {"far corner on the edge", {10, 10, 0, 0, 10, 10}, 1},
                                    {"near corner", {0, 0, 0, 0, 10, 10}, 1},
                                    {"corners given right to left", {5, 5, 10, 10, 0, 0}, 0},
                                    {"just past the edge in single precision", {10.000001, 5, 0, 0, 10, 10}, 0},
                                    {"below", {5, 11, 0, 0, 10, 10}, 0},
                                    {"NaN", {kNaN, 5, 0, 0, 10, 10}, 0},
                                });
}

// Triangle (0, 0), (10, 0), (0, 10) unless said otherwise: the edges from
// vertex 1 are inside, the edge between vertices 2 and 3 is not.
TEST_F(ShapePredicatesTest, PointInTriangleCountsTheEdgesFromTheFirstVertexOnly) {
    ASSERT_TRUE(Load(""));
    // With weights u and v along the edges from vertex 1, a point is inside when u >= 0, v >= 0
    // and u + v < 1. Vertex 2 gives 1 + 0, so it is out; (4.9, 4.9) gives 0.98, so it is in. The
    // slanted row gives 6/46 and 5/46. Sizes 49 and 7 guard against rounding: in double, 49 * (1.0
    // / 49) falls just under 1, which would let a far-edge point in.
    Check("point_in_triangle", {
                                   {"vertex 1", {0, 0, 0, 0, 10, 0, 0, 10}, 1},
                                   {"vertex 2", {10, 0, 0, 0, 10, 0, 0, 10}, 0},
                                   {"vertex 3", {0, 10, 0, 0, 10, 0, 0, 10}, 0},
                                   {"middle of edge 2-3", {5, 5, 0, 0, 10, 0, 0, 10}, 0},
                                   {"middle of edge 1-2", {5, 0, 0, 0, 10, 0, 0, 10}, 1},
                                   {"middle of edge 1-3", {0, 5, 0, 0, 10, 0, 0, 10}, 1},
                                   {"inside", {1, 1, 0, 0, 10, 0, 0, 10}, 1},
                                   {"just inside edge 2-3", {4.9, 4.9, 0, 0, 10, 0, 0, 10}, 1},
                                   {"outside", {-1, 1, 0, 0, 10, 0, 0, 10}, 0},
                                   {"vertex 2 of a size-49 triangle", {49, 0, 0, 0, 49, 0, 0, 49}, 0},
                                   {"middle of edge 2-3 of a size-7 triangle", {3.5, 3.5, 0, 0, 7, 0, 0, 7}, 0},
                                   {"inside a slanted triangle", {2, 2, 1, 1, 7, 2, 3, 9}, 1},
                                   {"on a triangle without area", {5, 5, 0, 0, 5, 5, 10, 10}, 0},
                                   {"NaN", {kNaN, 1, 0, 0, 10, 0, 0, 10}, 0},
                               });
    // The shared test the sprites' shapes use answers the same.
    EXPECT_TRUE(PointInTriangle(0, 0, 0, 0, 10, 0, 0, 10));
    EXPECT_FALSE(PointInTriangle(5, 5, 0, 0, 10, 0, 0, 10));
    // All three vertices coincide, so both edges have no length and no point counts as inside.
    EXPECT_FALSE(PointInTriangle(1, 1, 0, 0, 0, 0, 0, 0));
}

TEST_F(ShapePredicatesTest, PointInCircleIncludesTheCircle) {
    ASSERT_TRUE(Load(""));
    // 3, 4 and 5 meet exactly: 9 + 16 = 25, while 4.99 squared is 24.9001. The 0.1 row needs
    // distance and radius in the same precision, as 0.1 in a float is slightly more than in a
    // double. (7, 1) lies in the circle's bounding box, but 1 + 1 exceeds 1.
    Check("point_in_circle", {
                                 {"on the circle", {3, 4, 0, 0, 5}, 1},
                                 {"just outside", {3, 4, 0, 0, 4.99}, 0},
                                 {"radius 0 at the centre", {0, 0, 0, 0, 0}, 1},
                                 {"0.1 from the centre, radius 0.1", {0.1, 0, 0, 0, 0.1}, 1},
                                 {"diagonal past the radius", {7, 1, 6, 0, 1}, 0},
                             });
}

// 0 apart, 1 inside, 2 overlapping or touching.
TEST_F(ShapePredicatesTest, RectangleInRectangleSortsBothRectangles) {
    ASSERT_TRUE(Load(""));
    // The answer depends on the order: the first rectangle within the second gives 1, around it
    // gives 2. Cutting 10.5 down to 10 would turn the half-pixel gap into a touch.
    Check("rectangle_in_rectangle", {
                                        {"touching edges", {0, 0, 10, 10, 10, 0, 20, 10}, 2},
                                        {"touching corners", {0, 0, 10, 10, 10, 10, 20, 20}, 2},
                                        {"inside", {2, 2, 8, 8, 0, 0, 10, 10}, 1},
                                        {"inside, corners given backwards", {8, 8, 2, 2, 0, 0, 10, 10}, 1},
                                        {"the same rectangle", {0, 0, 10, 10, 0, 0, 10, 10}, 1},
                                        {"around the other", {0, 0, 10, 10, 2, 2, 8, 8}, 2},
                                        {"apart", {0, 0, 5, 5, 6, 6, 10, 10}, 0},
                                        {"half a pixel apart", {0, 0, 10, 10, 10.5, 0, 20, 10}, 0},
                                    });
}

// Triangle (0, 0), (100, 0), (0, 100).
TEST_F(ShapePredicatesTest, RectangleInTriangleTestsCornersThenSeparatingAxes) {
    ASSERT_TRUE(Load(""));
    // The corner (50, 50) lies on the uncounted edge, 50 + 50 = 100, so that row gives 0. The
    // large rectangle has no corner in the triangle, so only the axis test can find its overlap.
    Check("rectangle_in_triangle",
          {
              {"inside", {10, 10, 20, 20, 0, 0, 100, 0, 0, 100}, 1},
              {"triangle wholly inside the rectangle", {-10, -10, 200, 200, 0, 0, 100, 0, 0, 100}, 2},
              {"meets only the edge between vertices 2 and 3", {50, 50, 60, 60, 0, 0, 100, 0, 0, 100}, 0},
              {"a corner on the edge from vertex 1", {-10, 20, 0, 30, 0, 0, 100, 0, 0, 100}, 2},
              {"across edge 2-3, no corner inside", {40, 40, 70, 70, 0, 0, 100, 0, 0, 100}, 2},
              {"over vertex 1", {-5, -5, 5, 5, 0, 0, 100, 0, 0, 100}, 2},
              {"apart", {200, 200, 210, 210, 0, 0, 100, 0, 0, 100}, 0},
          });
}

// Circle at (0, 0) with radius 10; the rectangle's corners are not sorted.
TEST_F(ShapePredicatesTest, RectangleInCircleFromTheNearestPointAndTheCorners) {
    ASSERT_TRUE(Load(""));
    // The nearest point decides between 0 and the rest, the corners between 1 and 2. For the
    // rectangle from (5, 5) to (20, 20), 25 + 25 is within 100 but 400 + 400 is not, so it gives
    // 2.
    Check("rectangle_in_circle", {
                                     {"inside", {-1, -1, 1, 1, 0, 0, 10}, 1},
                                     {"reaching in", {5, 5, 20, 20, 0, 0, 10}, 2},
                                     {"around the circle", {-10, -10, 10, 10, 0, 0, 10}, 2},
                                     {"touching at one point", {10, 0, 20, 5, 0, 0, 10}, 2},
                                     {"outside", {20, 20, 30, 30, 0, 0, 10}, 0},
                                     {"corners given backwards", {1, 1, -1, -1, 0, 0, 10}, 1},
                                 });
}

}  // namespace
