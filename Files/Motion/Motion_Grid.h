#pragma once
// Motion planning. A grid lays equal cells over a rectangle of the room;
// each cell is free (0) or blocked (-1). Scripts block cells one by one, by
// rectangle or under instances, and ask for a route between two points: a
// breadth-first wave spreads from the start cell over free cells (and,
// when allowed, diagonally past corners whose two side cells are free)
// until it reaches the goal cell. The wave keeps its distances in the
// grid's own cells and one process-wide ring queue, so a search allocates
// nothing once the queue has grown; every cell is 0 or -1 again when a
// search returns. Grids live in a process-wide table by index and survive
// room changes. Beside the grids: the stepwise linear and potential-field
// planners, which are the instance's own (CInstance::MP_*).
#include <cstdint>
#include <vector>

#include "Files/Path/Path_Class.h"

class CInstance;
struct RValue;

// A point of a route, in room coordinates, as a path holds it (speed 100).
using GridRoutePoint = PathPoint;
constexpr float MOTION_ROUTE_SPEED = 100.0f;

class CGrid {
public:
    // Every cell free. The caller has checked the sizes (MotionGrid_Create).
    CGrid(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight);
    ~CGrid();
    CGrid(const CGrid&) = delete;
    CGrid& operator=(const CGrid&) = delete;

    bool HoldsCell(int32_t column, int32_t row) const {
        return column >= 0 && column < m_Columns && row >= 0 && row < m_Rows;
    }
    // Cell (column, row) lies at column * rows + row.
    int32_t& Cell(int32_t column, int32_t row) { return m_Cells[int64_t{column} * m_Rows + row]; }
    int32_t CellValue(int32_t column, int32_t row) const { return m_Cells[int64_t{column} * m_Rows + row]; }
    void ClearAll();
    // Sets every cell the room rectangle covers (corners in either order).
    void SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
    // Blocks the cells the instance covers: every cell under its box, or
    // only those its shape meets (precise, or a rotated-rectangle sprite
    // without a mask of its own).
    void AddInstance(CInstance* instance, bool precise);
    // Searches a route from the start point to the goal point. On success
    // `route` holds the exact start point, the centres of the cells
    // between and the exact goal point; otherwise it is left as it was.
    // False when either point lies outside the grid or in a blocked cell,
    // or when the goal cannot be reached.
    bool FindRoute(int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal, bool diagonal,
                   std::vector<GridRoutePoint>& route);
    // Each cell as a filled rectangle: red when blocked, green when free.
    void Draw() const;

    int32_t m_Left;
    int32_t m_Top;
    int32_t m_CellWidth;
    int32_t m_CellHeight;
    int32_t m_Columns;
    int32_t m_Rows;
    int32_t* m_Cells = nullptr;
    int64_t m_CellCount;

private:
    // The cell of a room point; false when it lies outside the grid.
    bool CellOf(int32_t x, int32_t y, int32_t* column, int32_t* row) const;
    // The wave from `start` until it takes `goal` out of the queue.
    bool Spread(int64_t start, int64_t goal, bool diagonal);
    // Walks back from the goal over falling wave values into `route`.
    bool WalkBack(int64_t start, int64_t goal, bool diagonal, int32_t xStart, int32_t yStart, int32_t xGoal,
                  int32_t yGoal, std::vector<GridRoutePoint>& route) const;
    GridRoutePoint CentreOf(int64_t cell) const;
    // Every reached cell back to 0.
    void ResetWave();
};

// ---- Path forms ----
// The grid's route written into the path (straight, open); false with the
// path untouched for a missing grid or path, or when there is no route.
bool MotionGrid_FindPath(int32_t index, CPath* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal,
                         bool diagonal);
// The most steps a planner's path form records before it gives up: a step
// tiny against the distance would otherwise run for ever and grow the path
// without bound.
constexpr int32_t MOTION_PLAN_MAX_STEPS = 10000;

// The most cells a grid may hold, and the refusal of a larger one.
constexpr int64_t MOTION_GRID_MAX_CELLS = int64_t{1} << 26;

// ---- The grid table ----
// A new grid in the lowest empty slot (or a new one at the end); -1, with
// a report, for a negative cell count, more cells than the table allows or
// a cell size below 1.
int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                          int32_t cellHeight);
// Null for an index outside the table or an empty slot; every operation
// below does nothing for such an index.
CGrid* MotionGrid_Get(int32_t index);
int32_t MotionGrid_Count();
// Live grids; also the highest live index (-1 when none) and the table's
// slot count, freed slots included.
int32_t MotionGrid_CountLive(int32_t* lastIndex, int32_t* tableSize);
void MotionGrid_Destroy(int32_t index);
void MotionGrid_ClearAll(int32_t index);
// Cell coordinates; nothing outside the grid.
void MotionGrid_AddCell(int32_t index, int32_t column, int32_t row);
void MotionGrid_ClearCell(int32_t index, int32_t column, int32_t row);
// The cell's value; -1 for a missing grid or a cell outside it.
int32_t MotionGrid_GetCell(int32_t index, int32_t column, int32_t row);
// Room coordinates, corners in either order.
void MotionGrid_AddRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MotionGrid_ClearRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MotionGrid_AddInstance(int32_t index, CInstance* instance, bool precise);
void MotionGrid_Draw(int32_t index);
// Copies the cells into a ds grid of the same size; reports when either
// grid is missing or the sizes differ.
void MotionGrid_ToDsGrid(int32_t index, int32_t dsGrid);
// Decides for one ds grid cell whether it blocks the motion grid's cell;
// false stops the copy (the decision threw).
using MotionGridCellTest = bool (*)(const RValue* value, int32_t column, int32_t row, void* context, bool* blocked);
// Sets the cells from a ds grid of the same size: blocked where the test
// says so, or, without a test, where the value is not 0. Reports when
// either grid is missing or the sizes differ.
void MotionGrid_FromDsGrid(int32_t index, int32_t dsGrid, MotionGridCellTest test, void* context);

// ---- The search queue ----
// Its capacity: -1 until the first search, then a power of two from 4096.
int32_t MotionGrid_QueueCapacity();

// ---- The stepwise planners' settings ----
struct PotentialSettings {
    float maxRotation = 30;  // degrees the direction may turn in one step
    float rotationStep = 10;  // degrees between the directions tried
    float lookAhead = 3;      // multiples of the step that must be free ahead
    bool rotateOnSpot = true;  // turn in place when no direction is free
};
// Kept for the whole process; each number is raised to at least 1 (a value
// that is not a number counts as 1).
void MotionPlan_SetPotentialSettings(bool rotateOnSpot, float maxRotation, float rotationStep, float lookAhead);
const PotentialSettings& MotionPlan_PotentialSettings();
// Whether the instance placed at (x, y) would be free of the target: the
// instances of an object, or for -3 any instance (check-all) or solid ones.
bool MotionPlan_IsFree(CInstance* instance, int32_t target, bool checkAll, float x, float y);
// The direction from the instance to the point in degrees, 0..360.
float MotionPlan_PointDirection(const CInstance* instance, float x, float y);
