// The motion-planning grids: the table by index, blocking and freeing cells
// one by one, by room rectangle and under instances, drawing, and copying
// to and from ds grids. Room coordinates map to cells by truncating
// division, so a point less than one cell left of the grid still lands in
// column 0; all of it is done in 64 bits so that no coordinate overflows.
#include <algorithm>
#include <cmath>

#include "Files/Base/ErrorHook.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Instance/CInstance.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Option/Options.h"
#include "Files/Particle/Particle.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Support_DSTables.h"

namespace {

// A grid's index is its position here. The table owns the grids, and a destroyed one leaves a null
// entry so that the others keep their indices.
std::vector<CGrid*> s_grids;

constexpr uint32_t kBlockedColour = 0x0000FF;
constexpr uint32_t kFreeColour = 0x008000;

// A column or row from a room offset in 32-bit floats, truncated; a value
// that does not fit an int (or is not a number) gives the most negative int.
int32_t TruncateToCell(float offset, int32_t size) {
    const float cell = offset / static_cast<float>(size);
    // Written as a negated range test so that NaN, which fails every comparison, is caught too.
    // Converting such a value to int would be undefined.
    if (!(cell >= -2147483648.0f && cell < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(cell);
}

// The inclusive range of cells between two room coordinates, clamped to
// the grid; false when it is empty.
bool GridCellRange(int32_t a, int32_t b, int32_t origin, int32_t size, int32_t count, int32_t* first, int32_t* last) {
    // With origin 100 and size 32, coordinates 80 and 150 give -20 / 32 = 0 and 50 / 32 = 1, so
    // columns 0 to 1. Coordinates 60 and 68 both give -1, which leaves the range empty.
    const int64_t low = (int64_t{std::min(a, b)} - origin) / size;
    const int64_t high = std::min<int64_t>((int64_t{std::max(a, b)} - origin) / size, int64_t{count} - 1);
    *first = static_cast<int32_t>(std::max<int64_t>(low, 0));
    *last = static_cast<int32_t>(high);
    // The low end is not clamped to the grid's far side: a rectangle beyond it has low above high
    // and fails here. So does a grid with no columns or rows, whose high is at most -1.
    return high >= std::max<int64_t>(low, 0);
}

// Whether the instance's shape must be tested cell by cell without the
// precise flag: a sprite tested as a rotated rectangle, and no mask of its own.
bool TestsRotatedBox(const CInstance* instance) {
    if (instance->i_maskindex >= 0) return false;
    const CSprite* sprite = Sprite_Get(instance->i_spriteindex);
    return sprite != nullptr && sprite->collisionKind == COLLISION_ROTATED_RECT;
}

}  // namespace

CGrid::CGrid(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight)
    : m_Left(left), m_Top(top), m_CellWidth(cellWidth), m_CellHeight(cellHeight), m_Columns(columns), m_Rows(rows),
      m_CellCount(int64_t{columns} * rows) {
    // The trailing parentheses zero the array, so every cell of a new grid starts free.
    m_Cells = new int32_t[static_cast<size_t>(m_CellCount)]();
}

CGrid::~CGrid() { delete[] m_Cells; }

void CGrid::ClearAll() { std::fill(m_Cells, m_Cells + m_CellCount, 0); }

void CGrid::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value) {
    int32_t c0, c1, r0, r1;
    // The corners may come in any order, since GridCellRange sorts them. Both ranges are settled
    // before the first write, so a rectangle that misses the grid on either axis changes nothing.
    if (!GridCellRange(x1, x2, m_Left, m_CellWidth, m_Columns, &c0, &c1)) return;
    if (!GridCellRange(y1, y2, m_Top, m_CellHeight, m_Rows, &r0, &r1)) return;
    for (int32_t c = c0; c <= c1; ++c)
        for (int32_t r = r0; r <= r1; ++r) Cell(c, r) = value;
}

void CGrid::AddInstance(CInstance* instance, bool precise) {
    // Draws the box in slightly, so that an edge lying exactly on a cell border does not claim the
    // next cell. With cells 32 wide from 0, a right edge of 64 becomes 63.9999 and ends in column
    // 1; with whole-pixel collisions it stays 64 and reaches column 2.
    const float e = Option_WholePixelCollisions ? 0.0f : 0.0001f;
    // The box is read straight from the instance below, so it has to be brought up to date first.
    instance->EnsureBoundingBox(true);
    const float* box = instance->i_bbox;
    const float left = static_cast<float>(m_Left), top = static_cast<float>(m_Top);
    const int32_t c0 = std::max(TruncateToCell(box[0] + e - left, m_CellWidth), 0);
    // A NaN edge has become INT32_MIN: as an upper bound that leaves the loops nothing to visit,
    // while as a lower bound it is raised to 0.
    const int32_t c1 = std::min(TruncateToCell(box[2] - e - left, m_CellWidth), m_Columns - 1);
    const int32_t r0 = std::max(TruncateToCell(box[1] + e - top, m_CellHeight), 0);
    const int32_t r1 = std::min(TruncateToCell(box[3] - e - top, m_CellHeight), m_Rows - 1);
    const bool testShape = precise || TestsRotatedBox(instance);
    for (int32_t c = c0; c <= c1; ++c) {
        for (int32_t r = r0; r <= r1; ++r) {
            int32_t& cell = Cell(c, r);
            // Without a shape test, every cell the bounding box touches is blocked.
            if (!testShape) {
                cell = -1;
                continue;
            }
            // Adding an instance can block a cell but not free one, so a blocked cell needs no
            // collision test.
            if (cell == -1) continue;
            const float x1 = static_cast<float>(int64_t{c} * m_CellWidth + m_Left);
            const float y1 = static_cast<float>(int64_t{r} * m_CellHeight + m_Top);
            // The tested rectangle ends one unit short of the next cell: column 1 of 32-wide cells
            // from 0 runs from 32 to 63, so neighbouring cells share no edge.
            const float x2 = static_cast<float>((int64_t{c} + 1) * m_CellWidth + m_Left - 1);
            const float y2 = static_cast<float>((int64_t{r} + 1) * m_CellHeight + m_Top - 1);
            if (instance->CollisionRectangle(true, x1, y1, x2, y2)) cell = -1;
        }
    }
}

void CGrid::Draw() const {
    for (int32_t c = 0; c < m_Columns; ++c) {
        const float x1 = static_cast<float>(int64_t{c} * m_CellWidth + m_Left);
        // Unlike the rectangles AddInstance tests, the drawn ones reach the next cell's edge, 32
        // to 64 for the same column.
        const float x2 = static_cast<float>((int64_t{c} + 1) * m_CellWidth + m_Left);
        for (int32_t r = 0; r < m_Rows; ++r) {
            const float y1 = static_cast<float>(int64_t{r} * m_CellHeight + m_Top);
            const float y2 = static_cast<float>((int64_t{r} + 1) * m_CellHeight + m_Top);
            // Any negative value is drawn as blocked, not just the -1 that the functions here
            // store.
            const uint32_t colour = CellValue(c, r) < 0 ? kBlockedColour : kFreeColour;
            GR_Draw_RectangleColour(colour, colour, colour, colour, false, x1, y1, x2, y2);
        }
    }
}

int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                          int32_t cellHeight) {
    // The signs are tested before the product, since two negative sizes would multiply to a
    // positive count. A size of 0 is accepted and gives a grid without cells.
    if (columns < 0 || rows < 0 || int64_t{columns} * rows > MOTION_GRID_MAX_CELLS) {
        ErrorHook_Report("mp_grid_create :: invalid grid size (%d, %d)", columns, rows);
        return -1;
    }
    // Cell sizes are divisors in every mapping from room coordinates to cells, so 0 must not get
    // through.
    if (cellWidth < 1 || cellHeight < 1) {
        ErrorHook_Report("mp_grid_create :: invalid cell size (%d, %d)", cellWidth, cellHeight);
        return -1;
    }
    auto* grid = new CGrid(left, top, columns, rows, cellWidth, cellHeight);
    // The lowest empty entry is used first: after grids 0, 1 and 2 are made and 1 is destroyed,
    // the next grid gets index 1. An index kept from a destroyed grid can therefore come to name a
    // newer one.
    auto empty = std::find(s_grids.begin(), s_grids.end(), nullptr);
    if (empty != s_grids.end()) {
        *empty = grid;
        return static_cast<int32_t>(empty - s_grids.begin());
    }
    s_grids.push_back(grid);
    return static_cast<int32_t>(s_grids.size() - 1);
}

// Null stands both for an index outside the table and for a destroyed grid, so callers need a
// single test.
CGrid* MotionGrid_Get(int32_t index) {
    return index >= 0 && index < MotionGrid_Count() ? s_grids[static_cast<size_t>(index)] : nullptr;
}

// Counts table entries, empty ones included; MotionGrid_CountLive leaves those out.
int32_t MotionGrid_Count() { return static_cast<int32_t>(s_grids.size()); }

// Either output may be null. With grid 2 of three destroyed it returns 2, with a last index of 1
// and a table size of 3; with no live grid the last index is -1.
int32_t MotionGrid_CountLive(int32_t* lastIndex, int32_t* tableSize) {
    int32_t live = 0;
    int32_t last = -1;
    for (size_t i = 0; i < s_grids.size(); ++i) {
        if (s_grids[i] == nullptr) continue;
        ++live;
        last = static_cast<int32_t>(i);
    }
    if (lastIndex != nullptr) *lastIndex = last;
    if (tableSize != nullptr) *tableSize = MotionGrid_Count();
    return live;
}

void MotionGrid_Destroy(int32_t index) {
    if (MotionGrid_Get(index) == nullptr) return;
    delete s_grids[static_cast<size_t>(index)];
    // The entry is emptied rather than erased, because erasing would shift the index of every
    // later grid.
    s_grids[static_cast<size_t>(index)] = nullptr;
}

void MotionGrid_FreeAll() {
    // Entries of destroyed grids are null, which delete ignores. Afterwards indices start again at
    // 0.
    for (CGrid* grid : s_grids) delete grid;
    s_grids.clear();
    s_grids.shrink_to_fit();
}

void MotionGrid_ClearAll(int32_t index) {
    if (CGrid* grid = MotionGrid_Get(index)) grid->ClearAll();
}

void MotionGrid_AddCell(int32_t index, int32_t column, int32_t row) {
    CGrid* grid = MotionGrid_Get(index);
    if (grid != nullptr && grid->HoldsCell(column, row)) grid->Cell(column, row) = -1;
}

void MotionGrid_ClearCell(int32_t index, int32_t column, int32_t row) {
    CGrid* grid = MotionGrid_Get(index);
    if (grid != nullptr && grid->HoldsCell(column, row)) grid->Cell(column, row) = 0;
}

int32_t MotionGrid_GetCell(int32_t index, int32_t column, int32_t row) {
    const CGrid* grid = MotionGrid_Get(index);
    // An unknown grid or a cell outside it reads as -1, the same as a blocked cell, so the result
    // alone cannot tell them apart.
    return grid != nullptr && grid->HoldsCell(column, row) ? grid->CellValue(column, row) : -1;
}

void MotionGrid_AddRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* grid = MotionGrid_Get(index)) grid->SetRectangle(x1, y1, x2, y2, -1);
}

void MotionGrid_ClearRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* grid = MotionGrid_Get(index)) grid->SetRectangle(x1, y1, x2, y2, 0);
}

void MotionGrid_AddInstance(int32_t index, CInstance* instance, bool precise) {
    if (CGrid* grid = MotionGrid_Get(index); grid != nullptr && instance != nullptr) grid->AddInstance(instance, precise);
}

void MotionGrid_Draw(int32_t index) {
    if (const CGrid* grid = MotionGrid_Get(index)) grid->Draw();
}

void MotionGrid_ToDsGrid(int32_t index, int32_t dsGrid) {
    const CGrid* grid = MotionGrid_Get(index);
    CDS_Grid* target = g_DsGrids.Get(dsGrid);
    if (grid == nullptr || target == nullptr) {
        ErrorHook_Report("Invalid source or destination grid");
        return;
    }
    // Sizes must match exactly: nothing is cropped or scaled, and the target is left as it was on
    // a mismatch.
    if (target->width != grid->m_Columns || target->height != grid->m_Rows) {
        ErrorHook_Report("Error, grid sizes do not match (mp_grid_to_ds_grid) ");
        return;
    }
    RValue value;
    for (int32_t r = 0; r < grid->m_Rows; ++r) {
        for (int32_t c = 0; c < grid->m_Columns; ++c) {
            RValue_InitReal(&value, grid->CellValue(c, r));
            target->SetCell(c, r, &value);
        }
    }
}

void MotionGrid_FromDsGrid(int32_t index, int32_t dsGrid, MotionGridCellTest test, void* context) {
    CGrid* grid = MotionGrid_Get(index);
    CDS_Grid* source = g_DsGrids.Get(dsGrid);
    if (grid == nullptr || source == nullptr) {
        ErrorHook_Report("ds_grid_to_mp_grid :: Invalid source or destination grid");
        return;
    }
    if (source->width != grid->m_Columns || source->height != grid->m_Rows) {
        ErrorHook_Report("ds_grid_to_mp_grid :: Error, grid sizes do not match");
        return;
    }
    for (int32_t r = 0; r < grid->m_Rows; ++r) {
        for (int32_t c = 0; c < grid->m_Columns; ++c) {
            bool blocked;
            if (test == nullptr) {
                blocked = RValue_ToReal(source->Cell(c, r)) != 0;  // NaN blocks too
            } else if (!test(source->Cell(c, r), c, r, context, &blocked)) {
                // A false from the test ends the copy, and cells written before it keep their new
                // values. A test that returns true must have set blocked, which has no starting
                // value.
                return;
            }
            // The test may have resized or destroyed either grid.
            grid = MotionGrid_Get(index);
            source = g_DsGrids.Get(dsGrid);
            // The index may by now lead to no grid or to a smaller one, so the cell is checked
            // again before the write.
            if (grid == nullptr || !grid->HoldsCell(c, r)) return;
            grid->Cell(c, r) = blocked ? -1 : 0;
            // The source is judged after the write, because this cell's value has already been
            // taken from it. The next pass reads the source again, so it must still exist and
            // match the grid's size, which also bounds the loops.
            if (source == nullptr || source->width != grid->m_Columns || source->height != grid->m_Rows) return;
        }
    }
}
