// The grid planner's route search, compared with a plain breadth-first
// search written here over its own cell array, with the same neighbour order
// and the same corner rule, on open grids, mazes and unreachable goals; the
// route's shape, the refusals, the cells after a search, and the grid
// table's slots, cells and rectangles.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "Files/Code/RuntimeError.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Particle/Particle.h"

namespace {

struct Layout {
    int32_t left = 0, top = 0, columns = 0, rows = 0, cellWidth = 1, cellHeight = 1;
    std::vector<bool> blocked;  // column-major like the grid's own cells
    bool Blocked(int32_t c, int32_t r) const { return blocked[static_cast<size_t>(c) * rows + r]; }
};

// The reference: a breadth-first search with distances in a vector, the
// neighbours in the order left, right, up, down, then down-left, up-left,
// down-right, up-right; a diagonal only past two free, unvisited side
// cells. The route walks back from the goal to a neighbour one nearer, in
// the order left, right, up, down, down-left, down-right, up-left, up-right.
bool ReferenceRoute(const Layout& g, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal,
                    std::vector<GridRoutePoint>* route) {
    auto cellOf = [&](int32_t x, int32_t y, int32_t* c, int32_t* r) {
        const int64_t col = (int64_t{x} - g.left) / g.cellWidth, row = (int64_t{y} - g.top) / g.cellHeight;
        *c = static_cast<int32_t>(col);
        *r = static_cast<int32_t>(row);
        return col >= 0 && col < g.columns && row >= 0 && row < g.rows;
    };
    int32_t sc, sr, gc, gr;
    if (!cellOf(xs, ys, &sc, &sr) || !cellOf(xg, yg, &gc, &gr)) return false;
    if (g.Blocked(sc, sr) || g.Blocked(gc, gr)) return false;
    std::vector<int> dist(static_cast<size_t>(g.columns) * g.rows, 0);
    auto at = [&](int32_t c, int32_t r) -> int& { return dist[static_cast<size_t>(c) * g.rows + r]; };
    auto inside = [&](int32_t c, int32_t r) { return c >= 0 && c < g.columns && r >= 0 && r < g.rows; };
    auto freeCell = [&](int32_t c, int32_t r) { return inside(c, r) && !g.Blocked(c, r) && at(c, r) == 0; };
    std::deque<std::pair<int32_t, int32_t>> queue{{sc, sr}};
    at(sc, sr) = 1;
    bool reached = false;
    while (!queue.empty()) {
        auto [c, r] = queue.front();
        queue.pop_front();
        if (c == gc && r == gr) {
            reached = true;
            break;
        }
        const bool l = freeCell(c - 1, r), rt = freeCell(c + 1, r), u = freeCell(c, r - 1), d = freeCell(c, r + 1);
        std::vector<std::pair<int32_t, int32_t>> next;
        if (l) next.emplace_back(c - 1, r);
        if (rt) next.emplace_back(c + 1, r);
        if (u) next.emplace_back(c, r - 1);
        if (d) next.emplace_back(c, r + 1);
        if (diagonal) {
            if (d && l && freeCell(c - 1, r + 1)) next.emplace_back(c - 1, r + 1);
            if (u && l && freeCell(c - 1, r - 1)) next.emplace_back(c - 1, r - 1);
            if (d && rt && freeCell(c + 1, r + 1)) next.emplace_back(c + 1, r + 1);
            if (u && rt && freeCell(c + 1, r - 1)) next.emplace_back(c + 1, r - 1);
        }
        for (auto [nc, nr] : next) {
            at(nc, nr) = at(c, r) + 1;
            queue.emplace_back(nc, nr);
        }
    }
    if (!reached) return false;
    std::vector<GridRoutePoint> back = {{float(xg), float(yg), 100}};
    int32_t c = gc, r = gr;
    while (c != sc || r != sr) {
        const int want = at(c, r) - 1;
        auto is = [&](int32_t nc, int32_t nr) { return inside(nc, nr) && !g.Blocked(nc, nr) && at(nc, nr) == want; };
        auto open = [&](int32_t nc, int32_t nr) { return !g.Blocked(nc, nr); };
        const std::pair<int32_t, int32_t> steps[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        bool moved = false;
        for (auto [dc, dr] : steps) {
            if (is(c + dc, r + dr)) {
                c += dc, r += dr, moved = true;
                break;
            }
        }
        const std::pair<int32_t, int32_t> corners[] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        for (auto [dc, dr] : corners) {
            if (moved || !diagonal) break;
            if (is(c + dc, r + dr) && open(c, r + dr) && open(c + dc, r)) c += dc, r += dr, moved = true;
        }
        if (!moved) return false;
        if (c != sc || r != sr)
            back.push_back({float(g.cellWidth) * 0.5f + float(c * g.cellWidth + g.left),
                            float(g.cellHeight) * 0.5f + float(r * g.cellHeight + g.top), 100});
    }
    back.push_back({float(xs), float(ys), 100});
    route->assign(back.rbegin(), back.rend());
    return true;
}

class GridSearch : public ::testing::Test {
protected:
    void SetUp() override { MotionGrid_FreeAll(); }
    void TearDown() override { MotionGrid_FreeAll(); }

    // A grid in the table with the layout's blocked cells.
    int32_t Make(const Layout& g) {
        const int32_t index = MotionGrid_Create(g.left, g.top, g.columns, g.rows, g.cellWidth, g.cellHeight);
        for (int32_t c = 0; c < g.columns; ++c)
            for (int32_t r = 0; r < g.rows; ++r)
                if (g.Blocked(c, r)) MotionGrid_AddCell(index, c, r);
        return index;
    }
    static void ExpectOnlyFreeOrBlocked(int32_t index, const Layout& g) {
        for (int32_t c = 0; c < g.columns; ++c)
            for (int32_t r = 0; r < g.rows; ++r)
                ASSERT_EQ(MotionGrid_GetCell(index, c, r), g.Blocked(c, r) ? -1 : 0) << c << "," << r;
    }
    // Every pair of start and goal points agrees with the reference.
    void CompareAll(const Layout& g, const std::vector<std::pair<int32_t, int32_t>>& points, const char* what) {
        const int32_t index = Make(g);
        CGrid* grid = MotionGrid_Get(index);
        for (bool diagonal : {false, true}) {
            for (auto [xs, ys] : points) {
                for (auto [xg, yg] : points) {
                    std::vector<GridRoutePoint> expected, actual;
                    const bool want = ReferenceRoute(g, xs, ys, xg, yg, diagonal, &expected);
                    const bool got = grid->FindRoute(xs, ys, xg, yg, diagonal, actual);
                    ASSERT_EQ(got, want) << what << " (" << xs << "," << ys << ") -> (" << xg << "," << yg << ")"
                                         << (diagonal ? " diagonal" : "");
                    ASSERT_EQ(actual.size(), expected.size()) << what;
                    for (size_t i = 0; i < actual.size(); ++i) {
                        ASSERT_EQ(actual[i].x, expected[i].x) << what << " point " << i;
                        ASSERT_EQ(actual[i].y, expected[i].y) << what << " point " << i;
                        ASSERT_EQ(actual[i].speed, expected[i].speed) << what << " point " << i;
                    }
                }
            }
        }
        ExpectOnlyFreeOrBlocked(index, g);
    }
};

Layout Open(int32_t columns, int32_t rows, int32_t cell) {
    Layout g{-7, 13, columns, rows, cell, cell, {}};
    g.blocked.assign(static_cast<size_t>(columns) * rows, false);
    return g;
}

// A perfect maze: odd cells are rooms, walls between them opened by a
// depth-first walk with a fixed seed, so every room reaches every other.
Layout Maze(int32_t columns, int32_t rows, uint32_t seed) {
    Layout g{0, 0, columns, rows, 4, 4, {}};
    g.blocked.assign(static_cast<size_t>(columns) * rows, true);
    auto cell = [&](int32_t c, int32_t r) { return g.blocked.begin() + static_cast<std::ptrdiff_t>(c) * rows + r; };
    std::mt19937 random(seed);
    std::vector<std::pair<int32_t, int32_t>> stack = {{1, 1}};
    *cell(1, 1) = false;
    while (!stack.empty()) {
        auto [c, r] = stack.back();
        std::vector<std::pair<int32_t, int32_t>> options;
        for (auto [dc, dr] : {std::pair{2, 0}, {-2, 0}, {0, 2}, {0, -2}}) {
            const int32_t nc = c + dc, nr = r + dr;
            if (nc > 0 && nc < columns - 1 && nr > 0 && nr < rows - 1 && *cell(nc, nr)) options.emplace_back(dc, dr);
        }
        if (options.empty()) {
            stack.pop_back();
            continue;
        }
        auto [dc, dr] = options[random() % options.size()];
        *cell(c + dc / 2, r + dr / 2) = false;
        *cell(c + dc, r + dr) = false;
        stack.emplace_back(c + dc, r + dr);
    }
    // A few extra openings make loops, so that routes have choices.
    for (int i = 0; i < columns * rows / 40; ++i) *cell(1 + random() % (columns - 2), 1 + random() % (rows - 2)) = false;
    return g;
}

TEST_F(GridSearch, RoutesAgreeWithAPlainSearchOnOpenGrids) {
    const Layout g = Open(9, 7, 10);
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int32_t x : {-7, -3, 14, 40, 82}) {
        for (int32_t y : {13, 31, 50, 82}) points.emplace_back(x, y);
    }
    points.emplace_back(-8, 13);  // less than a cell left of the grid: column 0
    points.emplace_back(-18, 13);  // outside, left of the grid
    points.emplace_back(83, 83);  // outside, past the corner
    CompareAll(g, points, "open");
}

TEST_F(GridSearch, RoutesAgreeWithAPlainSearchInMazes) {
    for (uint32_t seed : {1u, 7u, 42u}) {
        const Layout g = Maze(21, 15, seed);
        std::vector<std::pair<int32_t, int32_t>> points;
        for (int32_t x = 0; x < 21 * 4; x += 9)
            for (int32_t y = 1; y < 15 * 4; y += 11) points.emplace_back(x, y);
        CompareAll(g, points, ("maze " + std::to_string(seed)).c_str());
    }
}

TEST_F(GridSearch, UnreachableGoalsFailAndLeaveTheRouteAlone) {
    Layout g = Open(8, 8, 1);
    // A closed ring of blocked cells around (5, 5); its corners too, so that
    // no diagonal slips through.
    for (int32_t c = 4; c <= 6; ++c)
        for (int32_t r = 4; r <= 6; ++r)
            if (c != 5 || r != 5) g.blocked[static_cast<size_t>(c) * 8 + r] = true;
    CompareAll(g, {{0, 0}, {5, 5}, {7, 0}, {3, 3}}, "ring");
    const int32_t index = Make(g);
    std::vector<GridRoutePoint> route = {{1, 2, 3}};
    for (bool diagonal : {false, true}) {
        EXPECT_FALSE(MotionGrid_Get(index)->FindRoute(0, 0, 5, 5, diagonal, route));
        ASSERT_EQ(route.size(), 1u);
        EXPECT_EQ(route[0].x, 1);
    }
}

// Without diagonals and obstacles, d steps apart give d + 1 points: down the
// start's column to the goal's row, then along that row.
TEST_F(GridSearch, AnOpenRouteTurnsOnceAtTheGoalsRow) {
    const int32_t index = MotionGrid_Create(0, 0, 10, 10, 10, 10);
    std::vector<GridRoutePoint> route;
    ASSERT_TRUE(MotionGrid_Get(index)->FindRoute(12, 13, 47, 68, false, route));
    const std::vector<std::pair<float, float>> expected = {{12, 13}, {15, 25}, {15, 35}, {15, 45}, {15, 55},
                                                           {15, 65}, {25, 65}, {35, 65}, {47, 68}};
    ASSERT_EQ(route.size(), expected.size());
    for (size_t i = 0; i < route.size(); ++i) {
        EXPECT_EQ(route[i].x, expected[i].first) << i;
        EXPECT_EQ(route[i].y, expected[i].second) << i;
    }
    ASSERT_TRUE(MotionGrid_Get(index)->FindRoute(3, 4, 8, 9, false, route));
    ASSERT_EQ(route.size(), 2u) << "start and goal in one cell";
    EXPECT_EQ(route[0].x, 3);
    EXPECT_EQ(route[1].y, 9);
}

// A diagonal step needs both cells beside the corner free and not reached
// before its cell was expanded.
TEST_F(GridSearch, DiagonalsTakeOnlyOpenCorners) {
    const int32_t index = MotionGrid_Create(0, 0, 3, 3, 1, 1);
    CGrid* grid = MotionGrid_Get(index);
    std::vector<GridRoutePoint> route;
    ASSERT_TRUE(grid->FindRoute(0, 0, 1, 1, true, route));
    EXPECT_EQ(route.size(), 2u) << "the open corner is taken: start and goal only";
    ASSERT_TRUE(grid->FindRoute(0, 0, 2, 2, true, route));
    EXPECT_EQ(route.size(), 3u) << "one diagonal, then the goal";
    MotionGrid_AddCell(index, 1, 0);
    ASSERT_TRUE(grid->FindRoute(0, 0, 1, 1, true, route));
    EXPECT_EQ(route.size(), 3u) << "the corner past a blocked side cell goes round";
    EXPECT_EQ(route[1].x, 0.5f);
    EXPECT_EQ(route[1].y, 1.5f);
}

TEST_F(GridSearch, PointsOutsideOrOnBlockedCellsAreRefused) {
    const int32_t index = MotionGrid_Create(100, 50, 4, 3, 8, 8);
    MotionGrid_AddCell(index, 2, 1);
    CGrid* grid = MotionGrid_Get(index);
    struct Case {
        int32_t xs, ys, xg, yg;
    } cases[] = {
        {99, 51, 110, 60},     // start a pixel left of the grid: column (99 - 100) / 8 truncates to 0
        {90, 51, 110, 60},     // start a cell and more to the left
        {110, 74, 110, 60},    // start below the last row
        {110, 60, 132, 51},    // goal right of the grid
        {110, 60, 110, 49},    // goal above the grid (truncates to row 0: inside)
        {110, 60, 110, 41},    // goal a cell and more above
        {120, 60, 110, 60},    // start on the blocked cell
        {110, 60, 118, 58},    // goal on the blocked cell
        {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN},
    };
    const bool expected[] = {true, false, false, false, true, false, false, false, false};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::vector<GridRoutePoint> route = {{-1, -1, -1}};
        EXPECT_EQ(grid->FindRoute(c.xs, c.ys, c.xg, c.yg, false, route), expected[i]) << "case " << i;
        if (!expected[i]) {
            EXPECT_EQ(route.size(), 1u) << "case " << i;
        }
    }
}

// The wave's queue grows to the widest wave seen and is kept: searches no
// wider than an earlier one allocate nothing.
TEST_F(GridSearch, TheQueueGrowsOnceAndIsKept) {
    const int32_t index = MotionGrid_Create(0, 0, 300, 300, 1, 1);
    std::vector<GridRoutePoint> route;
    ASSERT_TRUE(MotionGrid_Get(index)->FindRoute(150, 150, 299, 299, true, route));
    const int32_t capacity = MotionGrid_QueueCapacity();
    EXPECT_GE(capacity, 4096);
    EXPECT_EQ(capacity & (capacity - 1), 0) << "a power of two";
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(MotionGrid_Get(index)->FindRoute(150, 150, 299, 299, true, route));
        ASSERT_TRUE(MotionGrid_Get(index)->FindRoute(140, 150, 150, 150, false, route));
        EXPECT_EQ(MotionGrid_QueueCapacity(), capacity);
    }
}

class GridTable : public GridSearch {};

TEST_F(GridTable, SlotsCellsAndRectangles) {
    EXPECT_EQ(MotionGrid_Create(0, 0, 4, 4, 16, 16), 0);
    EXPECT_EQ(MotionGrid_Create(0, 0, 4, 4, 16, 16), 1);
    EXPECT_EQ(MotionGrid_Create(0, 0, 4, 4, 16, 16), 2);
    MotionGrid_Destroy(1);
    MotionGrid_Destroy(1);
    MotionGrid_Destroy(-1);
    MotionGrid_Destroy(99);
    EXPECT_EQ(MotionGrid_GetCell(1, 0, 0), -1) << "a destroyed grid";
    EXPECT_EQ(MotionGrid_Create(0, 0, 2, 2, 1, 1), 1) << "the lowest empty slot";
    EXPECT_EQ(MotionGrid_Count(), 3);

    struct Case {
        const char* what;
        int32_t x1, y1, x2, y2;
        std::vector<std::pair<int32_t, int32_t>> blocked;
    } cases[] = {
        {"one cell", 16, 16, 31, 31, {{1, 1}}},
        {"corners reversed", 31, 31, 16, 16, {{1, 1}}},
        {"less than a cell left and above", -15, -15, 0, 0, {{0, 0}}},
        {"a cell and more left", -17, 0, -16, 40, {}},
        {"across the edge", 40, 60, 200, 63, {{2, 3}, {3, 3}}},
        {"the whole room", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX,
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3},
          {2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 0}, {3, 1}, {3, 2}, {3, 3}}},
    };
    for (const Case& c : cases) {
        MotionGrid_ClearAll(0);
        MotionGrid_AddRectangle(0, c.x1, c.y1, c.x2, c.y2);
        std::vector<std::pair<int32_t, int32_t>> blocked;
        for (int32_t col = 0; col < 4; ++col)
            for (int32_t row = 0; row < 4; ++row)
                if (MotionGrid_GetCell(0, col, row) == -1) blocked.emplace_back(col, row);
        EXPECT_EQ(blocked, c.blocked) << c.what;
        MotionGrid_ClearRectangle(0, c.x2, c.y2, c.x1, c.y1);
        for (auto [col, row] : c.blocked) EXPECT_EQ(MotionGrid_GetCell(0, col, row), 0) << c.what;
    }

    for (auto [col, row] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 4}, {INT32_MIN, INT32_MAX}}) {
        MotionGrid_AddCell(0, col, row);
        MotionGrid_ClearCell(0, col, row);
        EXPECT_EQ(MotionGrid_GetCell(0, col, row), -1) << "outside reads as blocked";
    }
    MotionGrid_AddCell(0, 3, 2);
    EXPECT_EQ(MotionGrid_GetCell(0, 3, 2), -1);
    MotionGrid_ClearCell(0, 3, 2);
    EXPECT_EQ(MotionGrid_GetCell(0, 3, 2), 0);
}

TEST_F(GridTable, SizesItCannotHoldAreRefused) {
    SuppressErrors = true;
    struct Case {
        int32_t columns, rows, cellWidth, cellHeight;
        bool made;
    } cases[] = {
        {0, 0, 1, 1, true},        // no cells: every point lies outside
        {0, 5, 1, 1, true},
        {-1, 5, 1, 1, false},
        {5, -1, 1, 1, false},
        {INT32_MAX, INT32_MAX, 1, 1, false},
        {1 << 14, 1 << 13, 1, 1, false},  // 2^27 cells
        {4, 4, 0, 4, false},
        {4, 4, 4, -2, false},
    };
    for (const Case& c : cases) {
        const int32_t index = MotionGrid_Create(0, 0, c.columns, c.rows, c.cellWidth, c.cellHeight);
        EXPECT_EQ(index >= 0, c.made) << c.columns << " x " << c.rows << " cells of " << c.cellWidth << " x "
                                      << c.cellHeight;
        if (index < 0) continue;
        std::vector<GridRoutePoint> route;
        EXPECT_FALSE(MotionGrid_Get(index)->FindRoute(0, 0, 0, 0, true, route));
        MotionGrid_AddRectangle(index, -100, -100, 100, 100);
        EXPECT_EQ(MotionGrid_GetCell(index, 0, 0), -1);
        MotionGrid_Destroy(index);
    }
    SuppressErrors = false;
    ErrorRaised = false;
}

}  // namespace
