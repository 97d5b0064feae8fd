/*
 * Holds a grid's cells in one row-by-row block and covers their life from allocation through
 * resizing, sorting and shuffling to text and back. SetSize allocates and wipes that block, and
 * resizing, copying and loading all go through it. Values then enter through DS_StoreValue or
 * DS_ReadStore, which are handed the grid's proxy, so the proxy has to be settled before a store.
 * The row sort hands its grid, column and sign to the qsort callback in globals, because that
 * callback takes no context argument.
 */
#include "Files/Support/Support_DSGrid.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/SharedString.h"
#include "Files/Support/Support_DSCompare.h"
#include "Files/Support/Support_DSList.h"
#include "Files/Support/Support_DSText.h"
#include "Files/Support/Support_Random.h"
#include "Platform/MemoryManager.h"

bool g_DsGridBoundsChecking = true;

namespace {
// Cells are addressed with 32-bit offsets.
constexpr int64_t kMaxCells = INT32_MAX;

// The grid and column the row sort compares (its sign is the shared sort sign).
const CDS_Grid* g_sortGrid = nullptr;
int32_t g_sortColumn = 0;

// The arguments are row numbers, not cells: with width 3 and sort column 1, row 2 is compared by
// cell 1 + 2 * 3 = 7. Multiplying by the sign turns the order round for a descending sort.
int CompareRows(const void* a, const void* b) {
    const int32_t ra = *static_cast<const int32_t*>(a);
    const int32_t rb = *static_cast<const int32_t*>(b);
    const RValue* cells = g_sortGrid->cells;
    const int32_t w = g_sortGrid->width;
    return RValue_Compare(&cells[g_sortColumn + ra * w], &cells[g_sortColumn + rb * w], false, g_DsPrecision) *
           g_DsSortSign;
}

double AsReal(const RValue* v) { return (v->kind & KIND_MASK) == KIND_NUMBER ? v->real : RValue_ToReal(v); }
}  // namespace

CDS_Grid::CDS_Grid(int32_t w, int32_t h) { SetSize(w, h); }

// The values must be released while the block and its size are still intact; only then can the
// block itself go.
CDS_Grid::~CDS_Grid() {
    ReleaseCells();
    MemoryManager::Free(cells);
    cells = nullptr;
    width = height = 0;
    DS_DetachProxy(proxy);
}

// Drops what the cells own but keeps the block and the size. It walks width * height cells, so it
// must run before either side changes, and the block must be wiped, replaced or freed afterwards.
void CDS_Grid::ReleaseCells() {
    ForEachValue([](const RValue* v) { RValue_Free(const_cast<RValue*>(v)); });
}

void CDS_Grid::SetSize(int32_t w, int32_t h) {
    ReleaseCells();
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass for an
    // empty grid.
    const int64_t n = int64_t{width} * height;
    // A zero side is a valid empty grid that keeps its other side, so 0 x 5 still reports height 5
    // with cells null. Only a size over the limit resets both sides to 0.
    if (n <= 0 || n > kMaxCells) {
        MemoryManager::Free(cells);
        cells = nullptr;
        if (n > kMaxCells) {
            g_RunnerConsole->Output("Memory allocation failed: Attempting to allocate %llu bytes\n",
                                    static_cast<unsigned long long>(n) * sizeof(RValue));
            width = height = 0;
        }
        return;
    }
    auto* resized = static_cast<RValue*>(MemoryManager::ReAlloc(cells, sizeof(RValue) * uint64_t(n), __FILE__, __LINE__));
    // The old values are already released here, so a failed allocation ends as an empty 0 x 0 grid
    // and not as the old one.
    if (!resized) {
        MemoryManager::Free(cells);
        cells = nullptr;
        width = height = 0;
        return;
    }
    cells = resized;
    // The wipe also removes the stale bits of released values, which a later release would
    // otherwise free a second time.
    std::memset(cells, 0, sizeof(RValue) * uint64_t(n));
}

// Sets the old block aside so that SetSize allocates a fresh one, then copies the common area
// across. Going from 4 x 3 to 2 x 5 keeps 2 x 3 cells, and cell (1,2) moves from index 1 + 2 * 4 =
// 9 to 1 + 2 * 2 = 5. If the allocation fails the kept area is 0 x 0, and the old values are still
// released.
void CDS_Grid::Resize(int32_t w, int32_t h) {
    RValue* oldCells = cells;
    const int32_t oldWidth = width;
    const int32_t oldHeight = height;
    cells = nullptr;
    width = height = 0;
    SetSize(w, h);
    if (oldCells) {
        const int32_t keepW = oldWidth < width ? oldWidth : width;
        const int32_t keepH = oldHeight < height ? oldHeight : height;
        for (int32_t y = 0; y < keepH; ++y)
            for (int32_t x = 0; x < keepW; ++x) SetCell(x, y, &oldCells[x + y * oldWidth]);
        const int64_t n = int64_t{oldWidth} * oldHeight;
        for (int64_t i = 0; i < n; ++i) RValue_Free(&oldCells[i]);
        MemoryManager::Free(oldCells);
    }
}

void CDS_Grid::CopyFrom(const CDS_Grid* source) {
    // Copying a grid onto itself must stop here, since SetSize would release the very values to be
    // copied.
    if (!source || source == this) return;
    SetSize(source->width, source->height);
    if (source->proxy && !proxy) proxy = new DS_GCProxy(DSKIND_GRID, this);
    if (!cells || !source->cells) return;
    const int64_t n = int64_t{width} * height;
    for (int64_t i = 0; i < n; ++i) DS_StoreValue(proxy, &cells[i], &source->cells[i], true);
}

// Makes no range test: the caller guarantees that (x, y) lies inside the grid.
void CDS_Grid::SetCell(int32_t x, int32_t y, const RValue* value) {
    DS_NeedProxy(proxy, DSKIND_GRID, this, value);
    DS_StoreValue(proxy, Cell(x, y), value, true);
}

void CDS_Grid::Clear(const RValue* value) {
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y) SetCell(x, y, value);
}

void CDS_Grid::CellOp(int32_t gridIndex, int32_t op, int32_t x, int32_t y, const RValue* value) {
    if (!Contains(x, y)) {
        g_RunnerConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", gridIndex, x, y,
                                width, height);
        return;
    }
    DS_NeedProxy(proxy, DSKIND_GRID, this, value);
    ApplyOp(op, Cell(x, y), value);
}

// Changes one cell and leaves both the range test and the proxy to the caller, as CellOp and
// RegionOp show. An op outside the three known ones leaves the cell alone.
void CDS_Grid::ApplyOp(int32_t op, RValue* cell, const RValue* value) {
    switch (op) {
    case DSGRID_SET: DS_StoreValue(proxy, cell, value, true); break;
    case DSGRID_ADD:
        if (cell->kind == KIND_STRING && value->kind == KIND_STRING) {
            // The text is joined in a separate buffer because the assignment replaces the string
            // being read.
            char joined[1024];
            std::snprintf(joined, sizeof joined, "%s%s", SharedString_Text(cell->str), SharedString_Text(value->str));
            RValue_AssignString(cell, joined);
        } else if (RValue_Kind(cell) == KIND_STRING || RValue_Kind(value) == KIND_STRING ||
                   RValue_Kind(cell) == KIND_OBJECT || RValue_Kind(value) == KIND_OBJECT) {
            // A string meeting a non-string, or an object on either side, cannot be summed, so
            // adding replaces the cell with the value.
            DS_StoreValue(proxy, cell, value, true);
        } else {
            // The sum is taken before the release because the conversion still reads the cell's
            // old value; the product below follows the same order.
            const double sum = AsReal(cell) + AsReal(value);
            if (RValue_NeedsRelease(cell)) RValue_Release(cell);
            cell->real = sum;
            cell->kind = KIND_NUMBER;
        }
        break;
    case DSGRID_MULTIPLY:
        // Multiplying with a string on either side leaves the cell as it was.
        if (RValue_Kind(cell) == KIND_STRING || RValue_Kind(value) == KIND_STRING) break;
        {
            const double product = AsReal(cell) * AsReal(value);
            if (RValue_NeedsRelease(cell)) RValue_Release(cell);
            cell->real = product;
            cell->kind = KIND_NUMBER;
        }
        break;
    default: break;
    }
}

void CDS_Grid::Shuffle() {
    // Eight random swaps are tried per cell, so a 10 x 10 grid makes 800 tries. An empty grid
    // makes none, so Random_Int is not asked for a number below 0 cells.
    for (int64_t i = 0; i < int64_t{width} * height * 8; ++i) {
        const int32_t x1 = static_cast<int32_t>(Random_Int(width));
        const int32_t x2 = static_cast<int32_t>(Random_Int(width));
        const int32_t y1 = static_cast<int32_t>(Random_Int(height));
        const int32_t y2 = static_cast<int32_t>(Random_Int(height));
        if (x1 == x2 && y1 == y2) continue;
        RValue held;
        RValue_InitUndefined(&held);
        RValue_CopyInto(&held, Cell(x1, y1));
        // This overwrites the first cell, whose value survives in held until the next line stores
        // it.
        SetCell(x1, y1, Cell(x2, y2));
        SetCell(x2, y2, &held);
        RValue_Free(&held);
    }
}

void CDS_Grid::Sort(int32_t column, int sign) {
    // A valid column means width is at least 1, and with two or more rows the block is sure to
    // exist below.
    if (column >= width || column < 0 || height < 2) return;
    auto* order = static_cast<int32_t*>(MemoryManager::Alloc(sizeof(int32_t) * uint64_t(height), __FILE__, __LINE__, false));
    auto* copy = static_cast<RValue*>(
        MemoryManager::Alloc(sizeof(RValue) * uint64_t(width) * uint64_t(height), __FILE__, __LINE__, false));
    if (order && copy) {
        // Row numbers are sorted first and whole rows moved once afterwards. Column values 30, 10,
        // 20 sorted upwards give order 1, 2, 0, so new row 0 is old row 1.
        for (int32_t i = 0; i < height; ++i) order[i] = i;
        const CDS_Grid* savedGrid = g_sortGrid;
        const int32_t savedColumn = g_sortColumn;
        const int savedSign = g_DsSortSign;
        g_sortGrid = this;
        g_sortColumn = column;
        g_DsSortSign = sign;
        std::qsort(order, static_cast<size_t>(height), sizeof(int32_t), CompareRows);
        g_sortGrid = savedGrid;
        g_sortColumn = savedColumn;
        g_DsSortSign = savedSign;
        // Rows move as raw cells: no reference count changes.
        std::memcpy(copy, cells, sizeof(RValue) * uint64_t(width) * uint64_t(height));
        // Rows are read from the snapshot because an earlier pass may already have overwritten the
        // source row in cells.
        for (int32_t i = 0; i < height; ++i)
            if (order[i] != i)
                std::memcpy(&cells[int64_t{i} * width], &copy[int64_t{order[i]} * width], sizeof(RValue) * uint64_t(width));
    }
    MemoryManager::Free(order);
    MemoryManager::Free(copy);
}

char* CDS_Grid::WriteToString() const {
    CStream stream;
    // ReadFromString expects this layout: version, width, height, then the cells column by column.
    stream.WriteInteger(DS_VERSION_GRID + 3);
    stream.WriteInteger(width);
    stream.WriteInteger(height);
    // A grid with no cells (one side 0) may keep a huge other side: walking
    // it would only spin.
    if (cells)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t y = 0; y < height; ++y) WriteValue(&stream, &cells[x + y * width]);
    return DS_StreamToText(stream);
}

bool CDS_Grid::ReadFromString(const char* text, bool legacy) {
    CStream stream;
    int32_t mode = 0;
    if (!DS_OpenText(text, stream, DS_VERSION_GRID, legacy, &mode)) return false;
    const int32_t w = static_cast<int32_t>(stream.ReadInteger());
    const int32_t h = static_cast<int32_t>(stream.ReadInteger());
    // Both refusals come before any change, so rejected text leaves the grid with its old cells.
    if (w > 0 && h > 0 && !DS_CountPlausible(stream, int64_t{w} * h)) return false;
    DS_DetachProxy(proxy);
    SetSize(w, h);
    if (!cells) return true;
    // The text runs by columns while the block runs by rows: a 2 x 2 grid fills indexes 0, 2, 1, 3
    // in turn.
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y) DS_ReadStore(proxy, DSKIND_GRID, this, Cell(x, y), stream, mode);
    return true;
}
