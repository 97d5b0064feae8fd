// The grid's route search: a breadth-first wave over free cells that writes
// each reached cell's distance (the start cell 1) into the grid itself, a
// walk back from the goal over falling distances, and one sweep that
// frees every reached cell again. The wave's queue is one ring buffer for
// the whole process that only grows, so a search allocates nothing once it
// has seen a wave as wide as its own.
#include <algorithm>

#include "Files/Motion/Motion_Grid.h"

namespace {

// The ring: at most capacity - 1 waiting cells, positions wrapping with
// capacity - 1 as the mask.
struct SearchQueue {
    int32_t* items = nullptr;
    int32_t read = 0;
    int32_t write = 0;
    int32_t count = 0;
    int32_t capacity = -1;
};

SearchQueue s_queue;
// The route as the walk back finds it, and the route a path is given; both
// keep their storage from search to search.
std::vector<GridRoutePoint> s_walk;
std::vector<GridRoutePoint> s_route;

constexpr int32_t kFirstQueueCapacity = 4096;

void ResetQueue() {
    if (s_queue.capacity < 0) {
        s_queue.items = new int32_t[kFirstQueueCapacity];
        s_queue.capacity = kFirstQueueCapacity;
    }
    s_queue.read = s_queue.write = s_queue.count = 0;
}

// Doubles the ring, the waiting cells moving to its start, oldest first.
void MotionGrid_GrowQueue() {
    const int32_t capacity = s_queue.capacity * 2;
    auto* items = new int32_t[static_cast<size_t>(capacity)];
    const int32_t mask = s_queue.capacity - 1;
    for (int32_t i = 0; i < s_queue.count; ++i) items[i] = s_queue.items[(s_queue.read + i) & mask];
    delete[] s_queue.items;
    s_queue.items = items;
    s_queue.capacity = capacity;
    s_queue.read = 0;
    s_queue.write = s_queue.count;
}

inline void QueuePush(int32_t cell) {
    if (((s_queue.write + 1) & (s_queue.capacity - 1)) == s_queue.read) MotionGrid_GrowQueue();
    s_queue.items[s_queue.write] = cell;
    s_queue.write = (s_queue.write + 1) & (s_queue.capacity - 1);
    ++s_queue.count;
}

inline int32_t QueuePop() {
    const int32_t cell = s_queue.items[s_queue.read];
    s_queue.read = (s_queue.read + 1) & (s_queue.capacity - 1);
    --s_queue.count;
    return cell;
}

}  // namespace

int32_t MotionGrid_QueueCapacity() { return s_queue.capacity; }

bool CGrid::CellOf(int32_t x, int32_t y, int32_t* column, int32_t* row) const {
    const int64_t c = (int64_t{x} - m_Left) / m_CellWidth;
    const int64_t r = (int64_t{y} - m_Top) / m_CellHeight;
    if (c < 0 || c >= m_Columns || r < 0 || r >= m_Rows) return false;
    *column = static_cast<int32_t>(c);
    *row = static_cast<int32_t>(r);
    return true;
}

bool CGrid::Spread(int64_t start, int64_t goal, bool diagonal) {
    int32_t* const cells = m_Cells;
    const int32_t rows = m_Rows;
    const int32_t lastColumn = m_Columns - 1, lastRow = m_Rows - 1;
    cells[start] = 1;
    ResetQueue();
    QueuePush(static_cast<int32_t>(start));
    while (s_queue.count > 0) {
        const int32_t cell = QueuePop();
        if (cell == goal) return true;
        const int32_t x = cell / rows, y = cell - x * rows;
        const int32_t next = cells[cell] + 1;
        // Every test reads the cells as they were before this cell's
        // neighbours were reached.
        const bool left = x > 0 && cells[cell - rows] == 0;
        const bool right = x < lastColumn && cells[cell + rows] == 0;
        const bool up = y > 0 && cells[cell - 1] == 0;
        const bool down = y < lastRow && cells[cell + 1] == 0;
        bool upLeft = false, upRight = false, downLeft = false, downRight = false;
        if (diagonal) {
            upLeft = up && left && cells[cell - rows - 1] == 0;
            upRight = up && right && cells[cell + rows - 1] == 0;
            downLeft = down && left && cells[cell - rows + 1] == 0;
            downRight = down && right && cells[cell + rows + 1] == 0;
        }
        auto reach = [&](bool flag, int32_t neighbour) {
            if (!flag) return;
            cells[neighbour] = next;
            QueuePush(neighbour);
        };
        reach(left, cell - rows);
        reach(right, cell + rows);
        reach(up, cell - 1);
        reach(down, cell + 1);
        if (diagonal) {
            reach(downLeft, cell - rows + 1);
            reach(upLeft, cell - rows - 1);
            reach(downRight, cell + rows + 1);
            reach(upRight, cell + rows - 1);
        }
    }
    return false;
}

GridRoutePoint CGrid::CentreOf(int64_t cell) const {
    const int64_t column = cell / m_Rows, row = cell % m_Rows;
    return GridRoutePoint{
        static_cast<float>(m_CellWidth) * 0.5f + (static_cast<float>(column * m_CellWidth) + static_cast<float>(m_Left)),
        static_cast<float>(m_CellHeight) * 0.5f + (static_cast<float>(row * m_CellHeight) + static_cast<float>(m_Top)),
        MOTION_ROUTE_SPEED};
}

bool CGrid::WalkBack(int64_t start, int64_t goal, bool diagonal, int32_t xStart, int32_t yStart, int32_t xGoal,
                     int32_t yGoal, std::vector<GridRoutePoint>& route) const {
    const int32_t* const cells = m_Cells;
    const int64_t rows = m_Rows;
    // Built from the goal backwards, then turned.
    route.clear();
    route.push_back(GridRoutePoint{static_cast<float>(xGoal), static_cast<float>(yGoal), MOTION_ROUTE_SPEED});
    int64_t cell = goal;
    while (cell != start) {
        const int32_t x = static_cast<int32_t>(cell / rows), y = static_cast<int32_t>(cell % rows);
        const int32_t want = cells[cell] - 1;
        auto is = [&](int32_t c, int32_t r) { return HoldsCell(c, r) && CellValue(c, r) == want; };
        auto open = [&](int32_t c, int32_t r) { return CellValue(c, r) != -1; };
        int32_t nx = x, ny = y;
        if (is(x - 1, y)) nx = x - 1;
        else if (is(x + 1, y)) nx = x + 1;
        else if (is(x, y - 1)) ny = y - 1;
        else if (is(x, y + 1)) ny = y + 1;
        else if (diagonal && is(x - 1, y + 1) && open(x, y + 1) && open(x - 1, y)) nx = x - 1, ny = y + 1;
        else if (diagonal && is(x + 1, y + 1) && open(x, y + 1) && open(x + 1, y)) nx = x + 1, ny = y + 1;
        else if (diagonal && is(x - 1, y - 1) && open(x, y - 1) && open(x - 1, y)) nx = x - 1, ny = y - 1;
        else if (diagonal && is(x + 1, y - 1) && open(x, y - 1) && open(x + 1, y)) nx = x + 1, ny = y - 1;
        else return false;
        cell = nx * rows + ny;
        if (cell != start) route.push_back(CentreOf(cell));
    }
    route.push_back(GridRoutePoint{static_cast<float>(xStart), static_cast<float>(yStart), MOTION_ROUTE_SPEED});
    std::reverse(route.begin(), route.end());
    return true;
}

void CGrid::ResetWave() {
    int32_t* const cells = m_Cells;
    for (int64_t i = 0; i < m_CellCount; ++i) cells[i] = cells[i] > 0 ? 0 : cells[i];
}

bool CGrid::FindRoute(int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal, bool diagonal,
                      std::vector<GridRoutePoint>& route) {
    int32_t hs, vs, hg, vg;
    if (!CellOf(xStart, yStart, &hs, &vs) || !CellOf(xGoal, yGoal, &hg, &vg)) return false;
    const int64_t start = int64_t{hs} * m_Rows + vs, goal = int64_t{hg} * m_Rows + vg;
    if (m_Cells[start] != 0 || m_Cells[goal] != 0) return false;
    // The walk back cannot fail after a wave that reached the goal; should
    // it ever, the caller's route is still untouched.
    const bool found = Spread(start, goal, diagonal) && WalkBack(start, goal, diagonal, xStart, yStart, xGoal, yGoal, s_walk);
    ResetWave();
    if (found) route.assign(s_walk.begin(), s_walk.end());
    return found;
}

bool MotionGrid_FindPath(int32_t index, CPath* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal,
                         bool diagonal) {
    CGrid* grid = MotionGrid_Get(index);
    if (grid == nullptr || path == nullptr) return false;
    if (!grid->FindRoute(xStart, yStart, xGoal, yGoal, diagonal, s_route)) return false;
    path->SetPoints(PATH_KIND_STRAIGHT, false, s_route.data(), static_cast<int32_t>(s_route.size()));
    return true;
}
