// The grid's rectangle and disk functions. Rectangles take their corners in
// any order and are clipped to the grid; a disk holds the cells whose integer
// coordinates lie within r of the centre. Every walk runs columns in the
// outer loop and rows in the inner, so "first" means first in that order.
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Support/Support_DSCompare.h"
#include "Files/Support/Support_DSGrid.h"

namespace {
struct Area {
    int32_t x0, x1, y0, y1;  // inclusive; empty when x0 > x1 or y0 > y1
};

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

// With width 5, columns 7 and 2 become 2 to 4, while 8 and 6 become 6 to 4, which is empty. A grid
// of width 0 gives an upper bound of -1 and so is empty too.
Area Rectangle(const CDS_Grid& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return Area{Max(0, Min(x1, x2)), Min(Max(x1, x2), g.width - 1), Max(0, Min(y1, y2)), Min(Max(y1, y2), g.height - 1)};
}

// Disk bounds converted to a column or row, clamped before the conversion so
// that huge or NaN centres and radii give an empty range, not an overflow.
int32_t LowerBound(double d, int32_t high) {
    // The answer high + 1 lies above anything UpperBound can return, which makes the range empty.
    if (std::isnan(d) || d > high) return high + 1;
    return d <= 0 ? 0 : static_cast<int32_t>(d);
}
int32_t UpperBound(double d, int32_t high) {
    // The answer -1 lies below anything LowerBound can return, so this side can empty the range as
    // well.
    if (std::isnan(d) || d < 0) return -1;
    return d >= high ? high : static_cast<int32_t>(d);
}

// The box limits the walk and Holds decides. Centre (2,2) with r 1 has a 3 x 3 box, but only five
// cells pass: a corner is at squared distance 1 + 1 = 2, above r2 = 1. Cells exactly on the rim
// count.
struct Disk {
    Area box;
    double cx, cy, r2;
    bool Holds(int32_t x, int32_t y) const {
        const double dx = x - cx;
        const double dy = y - cy;
        return dx * dx + dy * dy <= r2;
    }
};

Disk MakeDisk(const CDS_Grid& g, double cx, double cy, double r) {
    Disk d;
    // Rounding outwards keeps a fractional centre from losing cells: cx 2.5 with r 1 gives columns
    // 1 to 4, and Holds then drops 1 and 4.
    d.box.x0 = LowerBound(std::floor(cx - r), g.width - 1);
    d.box.x1 = UpperBound(std::ceil(cx + r), g.width - 1);
    d.box.y0 = LowerBound(std::floor(cy - r), g.height - 1);
    d.box.y1 = UpperBound(std::ceil(cy + r), g.height - 1);
    d.cx = cx;
    d.cy = cy;
    d.r2 = r * r;
    return d;
}

// Calls f(x, y, cell) for each cell of the area until f returns false.
template <typename F>
void Walk(CDS_Grid& g, const Area& a, F f) {
    // The return leaves both loops, so a false from f ends the whole walk and not just the current
    // column.
    for (int32_t x = a.x0; x <= a.x1; ++x)
        for (int32_t y = a.y0; y <= a.y1; ++y)
            if (!f(x, y, g.Cell(x, y))) return;
}

template <typename F>
void WalkDisk(CDS_Grid& g, const Disk& d, F f) {
    // Cells outside the disk answer true to keep the walk going; only f itself can stop it.
    Walk(g, d.box, [&](int32_t x, int32_t y, RValue* cell) { return d.Holds(x, y) ? f(x, y, cell) : true; });
}

template <typename Walker>
void Extreme(RValue* out, Walker walk, bool maximum, const char* warning) {
    // Points into the grid, so nothing is copied until the walk is over.
    const RValue* best = nullptr;
    bool mixed = false;
    walk([&](int32_t, int32_t, RValue* cell) {
        if (!best) {
            best = cell;
            return true;
        }
        // Each cell is checked against the best so far, and the flag lets the warning appear once
        // per call instead of once per cell.
        if (g_DsGridBoundsChecking && ((best->kind == KIND_STRING) != (cell->kind == KIND_STRING))) mixed = true;
        const int c = RValue_Compare(best, cell, false, g_DsPrecision);
        // Only a strictly better cell replaces the best, so among equals the first one stays. A
        // pair that is different but has no order compares as 1, which replaces the best in a
        // minimum and keeps it in a maximum.
        if (maximum ? c < 0 : c > 0) best = cell;
        return true;
    });
    // An empty area returns before out is touched, so the caller's earlier value stands.
    if (!best) return;
    if (mixed) g_RunnerConsole->Output("%s", warning);
    RValue_Free(out);
    RValue_CopyInto(out, best);
}

template <typename Walker>
void Mean(RValue* out, Walker walk) {
    double sum = 0;
    int64_t n = 0;
    walk([&](int32_t, int32_t, RValue* cell) {
        // Other kinds count neither in the sum nor in the divisor: 4, "a" and 8 average to 6. With
        // no numbers at all the mean is 0.
        if (cell->kind == KIND_NUMBER) {
            sum += cell->real;
            ++n;
        }
        return true;
    });
    RValue_Free(out);
    RValue_InitReal(out, n > 0 ? sum / static_cast<double>(n) : 0.0);
}

// The first matching cell: which answer is 0 (exists), 1 (x) or 2 (y).
template <typename Walker>
void Search(RValue* out, Walker walk, const RValue* value, int which) {
    // Stays -1 when nothing matches, which the x and y answers hand back as it is and the exists
    // answer turns into 0.
    int32_t fx = -1;
    int32_t fy = -1;
    walk([&](int32_t x, int32_t y, RValue* cell) {
        // Equality is subject to the container tolerance, so a number that is merely close enough
        // also ends the search.
        if (RValue_Compare(cell, value, false, g_DsPrecision) != 0) return true;
        fx = x;
        fy = y;
        return false;
    });
    RValue_Free(out);
    if (which == 0)
        RValue_InitReal(out, fx >= 0 ? 1.0 : 0.0);
    else
        RValue_InitReal(out, which == 1 ? fx : fy);
}

const char* const kMaxWarning = "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n";
const char* const kMinWarning = "Warning:: ds_grid_get_min called on grid with mix of strings and numerical values\n";
const char* const kDiskMinWarning =
    "Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n";
}  // namespace

// Wraps a walk as a callable, so that Extreme, Mean and Search work on rectangles and disks alike.
// It captures the method's arguments by reference and must therefore be run before that method
// returns.
#define DS_RECT_WALKER(g, x1, y1, x2, y2) \
    [&](auto f) { Walk(g, Rectangle(g, x1, y1, x2, y2), f); }
#define DS_DISK_WALKER(g, cx, cy, r) \
    [&](auto f) { WalkDisk(g, MakeDisk(g, cx, cy, r), f); }

void CDS_Grid::RegionOp(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) {
    // One call is enough for the whole region, since the same value goes to each cell.
    DS_NeedProxy(proxy, DSKIND_GRID, this, value);
    Walk(*this, Rectangle(*this, x1, y1, x2, y2), [&](int32_t, int32_t, RValue* cell) {
        ApplyOp(op, cell, value);
        return true;
    });
}

void CDS_Grid::DiskOp(int32_t op, const RValue* value, double cx, double cy, double r) {
    DS_NeedProxy(proxy, DSKIND_GRID, this, value);
    WalkDisk(*this, MakeDisk(*this, cx, cy, r), [&](int32_t, int32_t, RValue* cell) {
        ApplyOp(op, cell, value);
        return true;
    });
}

// Applies op from a block of source to this grid with the block's top left corner at (x, y).
// Source may be this same grid, which is why the walking direction matters.
void CDS_Grid::GridRegionOp(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            int32_t x, int32_t y) {
    if (!source || !source->cells || !cells) return;
    int64_t sx0 = Max(0, Min(x1, x2));
    int64_t sx1 = Min(Max(x1, x2), source->width - 1);
    int64_t sy0 = Max(0, Min(y1, y2));
    int64_t sy1 = Min(Max(y1, y2), source->height - 1);
    // Destination of source column u is x + u - sx0 (rows likewise).
    const int64_t dx = int64_t{x} - sx0;
    // Both offsets are fixed before the trimming below, so cutting off columns or rows does not
    // shift the rest.
    const int64_t dy = int64_t{y} - sy0;
    // With x = -2 and sx0 = 1, dx is -3 and sx0 becomes 3, so column 3 lands on column 0.
    if (x < 0) sx0 -= x;
    if (y < 0) sy0 -= y;
    // With width 5, dx = 3 and sx1 = 4, the last column is cut to 4 - 3 = 1, which lands on column
    // 4.
    if (sx1 + dx > width - 1) sx1 = width - 1 - dx;
    if (sy1 + dy > height - 1) sy1 = height - 1 - dy;
    if (sx0 > sx1 || sy0 > sy1) return;
    // The values are not looked at one by one for a proxy here, so the source having one decides.
    if (!proxy && source->proxy) proxy = new DS_GCProxy(DSKIND_GRID, this);
    // The bracket undoes the trimming and gives the first column before it. When the block moves
    // right within one grid, columns run from the last down: moving 0 to 2 onto 1 to 3 reads 2, 1,
    // 0, so each is read before it is overwritten. Rows follow the same rule.
    const bool columnsDown = x > sx0 - (x < 0 ? -x : 0);
    const bool rowsDown = y > sy0 - (y < 0 ? -y : 0);
    for (int64_t i = 0; i <= sx1 - sx0; ++i) {
        const int64_t u = columnsDown ? sx1 - i : sx0 + i;
        for (int64_t j = 0; j <= sy1 - sy0; ++j) {
            const int64_t v = rowsDown ? sy1 - j : sy0 + j;
            const int64_t tx = u + dx;
            const int64_t ty = v + dy;
            if (tx < 0 || tx >= width || ty < 0 || ty >= height) continue;
            ApplyOp(op, &cells[tx + ty * width], &source->cells[u + v * source->width]);
        }
    }
}

void CDS_Grid::GetSum(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    double sum = 0;
    Walk(*this, Rectangle(*this, x1, y1, x2, y2), [&](int32_t, int32_t, RValue* cell) {
        // Cells that are not numbers are converted with Arg_GetReal here, whereas the mean and the
        // disk sum skip them.
        sum += cell->kind == KIND_NUMBER ? cell->real : Arg_GetReal(cell, 0);
        return true;
    });
    RValue_Free(out);
    RValue_InitReal(out, sum);
}

void CDS_Grid::GetMean(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Mean(out, DS_RECT_WALKER(*this, x1, y1, x2, y2));
}

void CDS_Grid::GetMax(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Extreme(out, DS_RECT_WALKER(*this, x1, y1, x2, y2), true, kMaxWarning);
}

void CDS_Grid::GetMin(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Extreme(out, DS_RECT_WALKER(*this, x1, y1, x2, y2), false, kMinWarning);
}

void CDS_Grid::ValueExists(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) {
    Search(out, DS_RECT_WALKER(*this, x1, y1, x2, y2), value, 0);
}

void CDS_Grid::ValueX(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) {
    Search(out, DS_RECT_WALKER(*this, x1, y1, x2, y2), value, 1);
}

void CDS_Grid::ValueY(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) {
    Search(out, DS_RECT_WALKER(*this, x1, y1, x2, y2), value, 2);
}

void CDS_Grid::GetDiskSum(RValue* out, double cx, double cy, double r) {
    double sum = 0;
    WalkDisk(*this, MakeDisk(*this, cx, cy, r), [&](int32_t, int32_t, RValue* cell) {
        if (cell->kind == KIND_NUMBER) sum += cell->real;
        return true;
    });
    RValue_Free(out);
    RValue_InitReal(out, sum);
}

void CDS_Grid::GetDiskMean(RValue* out, double cx, double cy, double r) { Mean(out, DS_DISK_WALKER(*this, cx, cy, r)); }

void CDS_Grid::GetDiskMax(RValue* out, double cx, double cy, double r) {
    Extreme(out, DS_DISK_WALKER(*this, cx, cy, r), true, kMaxWarning);
}

void CDS_Grid::GetDiskMin(RValue* out, double cx, double cy, double r) {
    Extreme(out, DS_DISK_WALKER(*this, cx, cy, r), false, kDiskMinWarning);
}

void CDS_Grid::DiskValueExists(RValue* out, const RValue* value, double cx, double cy, double r) {
    Search(out, DS_DISK_WALKER(*this, cx, cy, r), value, 0);
}

// The hit is the first in walk order, not the one nearest to the centre.
void CDS_Grid::DiskValueX(RValue* out, const RValue* value, double cx, double cy, double r) {
    Search(out, DS_DISK_WALKER(*this, cx, cy, r), value, 1);
}

void CDS_Grid::DiskValueY(RValue* out, const RValue* value, double cx, double cy, double r) {
    Search(out, DS_DISK_WALKER(*this, cx, cy, r), value, 2);
}
