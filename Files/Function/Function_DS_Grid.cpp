// The grid built-ins (main thread only, no lock), with the two routines of
// ds_grid_set and ds_grid_get the release mode chooses between: tested
// coordinates, or none at all.
#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer.h"
#include "Files/Code/DoubleTrunc.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Function/Function_ArraySupport.h"
#include "Files/Function/Function_DS.h"
#include "Files/Function/Function_DS_Grid.h"
#include "Files/Motion/Motion_Grid.h"

namespace {
void F_GridCreate(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    DS_GridCreate(&result, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

// Deletes the container and empties its slot, so that the handle no longer resolves to a grid.
void F_GridDestroy(RValue&, CInstance*, CInstance*, int, RValue* args) {
    int32_t index;
    if (CDS_Grid* grid = DS_GridArg(args, 0, &index)) {
        delete grid;
        // Has to follow the delete: a slot still holding the old pointer would hand freed memory
        // to the next built-in that resolves this index.
        g_DsGrids.items[index] = nullptr;
    }
}

// Both handles are resolved before either is tested, so two bad ones are both reported. The first
// argument is the one overwritten.
void F_GridCopy(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CDS_Grid* destination = DS_GridArg(args);
    CDS_Grid* source = DS_GridArg(args, 1);
    if (destination && source) destination->CopyFrom(source);
}

void F_GridResize(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CDS_Grid* grid = DS_GridArg(args);
    // The sizes are read before the grid is tested, so a bad size argument goes through its getter
    // even when the handle is bad too. Most routines below keep this order.
    const int32_t w = Arg_GetInt32(args, 1);
    const int32_t h = Arg_GetInt32(args, 2);
    if (grid) grid->Resize(w, h);
}

void F_GridWidth(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // A handle that does not resolve leaves the result untouched, here and in the other reading
    // routines.
    if (CDS_Grid* grid = DS_GridArg(args)) RValue_InitReal(&result, grid->width);
}

void F_GridHeight(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Grid* grid = DS_GridArg(args)) RValue_InitReal(&result, grid->height);
}

void F_GridClear(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Grid* grid = DS_GridArg(args)) grid->Clear(&args[1]);
}

void F_GridShuffle(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Grid* grid = DS_GridArg(args)) grid->Shuffle();
}

void F_GridSort(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CDS_Grid* grid = DS_GridArg(args);
    const int32_t column = Arg_GetInt32(args, 1);
    const bool ascending = Arg_GetBool(args, 2);
    // The sort direction is a sign: 1 for ascending, -1 for descending. The column is passed on
    // without a test here.
    if (grid) grid->Sort(column, ascending ? 1 : -1);
}

void F_GridWrite(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // DS_ReturnText takes over the text and frees it, so it must not be used or freed after this
    // call.
    if (CDS_Grid* grid = DS_GridArg(args)) DS_ReturnText(result, grid->WriteToString());
}

void F_GridRead(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_Grid* grid = DS_GridArg(args);
    const char* text = Arg_GetString(args, 1);
    // The flag counts only when the call has exactly three arguments; with two it is false.
    const bool legacy = DS_ReadFlag(argc, args);
    if (grid) grid->ReadFromString(text, legacy);
}

// A cell argument pair inside the grid, else the bounds line (verb "writing"
// or "reading") and null.
RValue* BoundedCell(CDS_Grid* grid, int32_t index, int32_t x, int32_t y, const char* verb) {
    // The test has to come before Cell is asked for an address. The index plays no part in finding
    // the cell; it only names the grid in the message.
    if (grid->Contains(x, y)) return grid->Cell(x, y);
    g_RunnerConsole->Output("Grid %d, index out of bounds %s [%d,%d] - size is [%d,%d]\n", index, verb, x, y,
                            grid->width, grid->height);
    return nullptr;
}

// Stores the value and returns the new one: writing 8 over 5 gives 8. A bad handle or a cell out
// of bounds stores nothing and leaves the result alone.
void F_GridSetPre(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    int32_t index;
    CDS_Grid* grid = DS_GridArg(args, 0, &index);
    const int32_t x = Arg_GetInt32(args, 1);
    const int32_t y = Arg_GetInt32(args, 2);
    // Only the null test of the returned cell is used; SetCell finds the cell again from the
    // coordinates.
    if (!grid || !BoundedCell(grid, index, x, y, "writing")) return;
    grid->SetCell(x, y, &args[3]);
    DS_ReturnCopy(result, &args[3]);
}

// The counterpart that returns the old value: writing 8 over 5 gives 5.
void F_GridSetPost(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    int32_t index;
    CDS_Grid* grid = DS_GridArg(args, 0, &index);
    const int32_t x = Arg_GetInt32(args, 1);
    const int32_t y = Arg_GetInt32(args, 2);
    RValue* cell = grid ? BoundedCell(grid, index, x, y, "writing") : nullptr;
    if (!cell) return;
    // The copy must be taken before SetCell, because cell points into the grid and its old content
    // is gone once the new value is stored.
    DS_ReturnCopy(result, cell);
    grid->SetCell(x, y, &args[3]);
}

// The operation is a template parameter, so each one becomes a plain function that fits the
// built-in table. Coordinates are not tested here; CellOp gets them along with the slot index.
template <int32_t Op>
void F_GridCellOp(RValue&, CInstance*, CInstance*, int, RValue* args) {
    int32_t index;
    CDS_Grid* grid = DS_GridArg(args, 0, &index);
    const int32_t x = Arg_GetInt32(args, 1);
    const int32_t y = Arg_GetInt32(args, 2);
    if (grid) grid->CellOp(index, Op, x, y, &args[3]);
}

// The corners are handed over in the order the script gave them, with no swapping or clipping at
// this level. The operand is the sixth argument, after both corners.
template <int32_t Op>
void F_GridRegion(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CDS_Grid* grid = DS_GridArg(args);
    const int32_t x1 = Arg_GetInt32(args, 1), y1 = Arg_GetInt32(args, 2);
    const int32_t x2 = Arg_GetInt32(args, 3), y2 = Arg_GetInt32(args, 4);
    if (grid) grid->RegionOp(Op, x1, y1, x2, y2, &args[5]);
}

// Centre and radius are read as doubles, so fractions reach DiskOp. Note the order: the script
// gives the operand last, while DiskOp takes it before the centre.
template <int32_t Op>
void F_GridDisk(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CDS_Grid* grid = DS_GridArg(args);
    const double cx = Arg_GetReal(args, 1), cy = Arg_GetReal(args, 2), r = Arg_GetReal(args, 3);
    if (grid) grid->DiskOp(Op, &args[4], cx, cy, r);
}

// Arguments 2 to 5 are the rectangle and 6 and 7 the position that goes with it. Both handles must
// resolve or nothing happens; naming one grid twice is not ruled out here.
template <int32_t Op>
void F_GridGridRegion(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CDS_Grid* grid = DS_GridArg(args);
    CDS_Grid* source = DS_GridArg(args, 1);
    const int32_t x1 = Arg_GetInt32(args, 2), y1 = Arg_GetInt32(args, 3);
    const int32_t x2 = Arg_GetInt32(args, 4), y2 = Arg_GetInt32(args, 5);
    const int32_t x = Arg_GetInt32(args, 6), y = Arg_GetInt32(args, 7);
    if (grid && source) grid->GridRegionOp(Op, source, x1, y1, x2, y2, x, y);
}

using RegionQuery = void (CDS_Grid::*)(RValue*, int32_t, int32_t, int32_t, int32_t);
// The query is a member function pointer fixed at compile time, so sum, max, min and mean share
// this argument reading. The chosen method fills the result itself.
template <RegionQuery Query>
void F_GridRegionQuery(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CDS_Grid* grid = DS_GridArg(args);
    const int32_t x1 = Arg_GetInt32(args, 1), y1 = Arg_GetInt32(args, 2);
    const int32_t x2 = Arg_GetInt32(args, 3), y2 = Arg_GetInt32(args, 4);
    if (grid) (grid->*Query)(&result, x1, y1, x2, y2);
}

using DiskQuery = void (CDS_Grid::*)(RValue*, double, double, double);
// The same scheme for disks, with the centre and radius as doubles.
template <DiskQuery Query>
void F_GridDiskQuery(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CDS_Grid* grid = DS_GridArg(args);
    const double cx = Arg_GetReal(args, 1), cy = Arg_GetReal(args, 2), r = Arg_GetReal(args, 3);
    if (grid) (grid->*Query)(&result, cx, cy, r);
}

using RegionSearch = void (CDS_Grid::*)(RValue*, int32_t, int32_t, int32_t, int32_t, const RValue*);
// The sought value is argument 5, behind the corners, and is passed by pointer into the call's own
// arguments.
template <RegionSearch Search>
void F_GridRegionSearch(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CDS_Grid* grid = DS_GridArg(args);
    const int32_t x1 = Arg_GetInt32(args, 1), y1 = Arg_GetInt32(args, 2);
    const int32_t x2 = Arg_GetInt32(args, 3), y2 = Arg_GetInt32(args, 4);
    if (grid) (grid->*Search)(&result, x1, y1, x2, y2, &args[5]);
}

using DiskSearch = void (CDS_Grid::*)(RValue*, const RValue*, double, double, double);
// The sought value is argument 4 but goes ahead of the centre in the call, the reverse of the
// region searches.
template <DiskSearch Search>
void F_GridDiskSearch(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CDS_Grid* grid = DS_GridArg(args);
    const double cx = Arg_GetReal(args, 1), cy = Arg_GetReal(args, 2), r = Arg_GetReal(args, 3);
    if (grid) (grid->*Search)(&result, &args[4], cx, cy, r);
}

// The script that decides for each cell whether it blocks the motion grid.
struct MpGridCellCall {
    // Lives on the stack of F_GridToMpGrid, so the context pointer made from it is good only until
    // that routine returns.
    MethodCallback callback;
};

// Asks the script about one cell. The return value says whether the call itself worked, while the
// script's answer goes out through blocked.
bool MpGridCellBlocked(const RValue* value, int32_t column, int32_t row, void* context, bool* blocked) {
    auto* call = static_cast<MpGridCellCall*>(context);
    RValue x, y, answer;
    RValue_InitReal(&x, column);
    RValue_InitReal(&y, row);
    // The script receives the cell's value, then column, then row. The value is passed by pointer;
    // the coordinates are wrapped as reals in locals that outlive the call.
    const RValue* callArgs[3] = {value, &x, &y};
    // A failed call counts as not blocked: ok is tested first, so the answer is converted only
    // after a call that worked.
    const bool ok = call->callback.Call(&answer, 3, callArgs);
    *blocked = ok && RValue_ToBool(&answer);
    // Released only after its truth value has been taken, and on the failing path as well, since a
    // script may answer with a value that holds memory.
    RValue_Free(&answer);
    return ok;
}

// (ds grid, motion grid[, callable]): the indices are passed on as they are.
void F_GridToMpGrid(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    // The table entry has -1 instead of a fixed count, so the choice between two and three
    // arguments is enforced here.
    if (!Arg_CheckCount(argc, 2, 3)) return;
    const int32_t dsGrid = Double_TruncToInt32(Arg_GetReal(args, 0));
    const int32_t mpGrid = Double_TruncToInt32(Arg_GetReal(args, 1));
    if (argc < 3) {
        // The motion grid comes first in this call, although the script names the ds grid first.
        // Without a callable, both the cell test and its context are null.
        MotionGrid_FromDsGrid(mpGrid, dsGrid, nullptr, nullptr);
        return;
    }
    const RValue* callable = Arg_GetCallable(args, 2, self, other);
    // A third argument that yields no callable ends the call; it does not fall back to the form
    // with two arguments.
    if (callable == nullptr) return;
    MpGridCellCall call{MethodCallback(self, other, callable)};
    MotionGrid_FromDsGrid(mpGrid, dsGrid, MpGridCellBlocked, &call);
}

// The counts cover the highest argument a routine always reads: ds_grid_set_region has 6 because
// it uses args[5]. ds_grid_set and ds_grid_get start out with the bounded routines, until
// DS_SetGridBoundsChecking replaces them.
constexpr BuiltinTableEntry kGridBuiltins[] = {
    {"ds_grid_create", F_GridCreate, 2},
    {"ds_grid_destroy", F_GridDestroy, 1},
    {"ds_grid_copy", F_GridCopy, 2},
    {"ds_grid_resize", F_GridResize, 3},
    {"ds_grid_width", F_GridWidth, 1},
    {"ds_grid_height", F_GridHeight, 1},
    {"ds_grid_clear", F_GridClear, 2},
    {"ds_grid_set", DS_GridSetBounded, 4},
    {"ds_grid_set_pre", F_GridSetPre, 4},
    {"ds_grid_set_post", F_GridSetPost, 4},
    {"ds_grid_add", F_GridCellOp<DSGRID_ADD>, 4},
    {"ds_grid_multiply", F_GridCellOp<DSGRID_MULTIPLY>, 4},
    {"ds_grid_set_region", F_GridRegion<DSGRID_SET>, 6},
    {"ds_grid_add_region", F_GridRegion<DSGRID_ADD>, 6},
    {"ds_grid_multiply_region", F_GridRegion<DSGRID_MULTIPLY>, 6},
    {"ds_grid_set_disk", F_GridDisk<DSGRID_SET>, 5},
    {"ds_grid_add_disk", F_GridDisk<DSGRID_ADD>, 5},
    {"ds_grid_multiply_disk", F_GridDisk<DSGRID_MULTIPLY>, 5},
    {"ds_grid_set_grid_region", F_GridGridRegion<DSGRID_SET>, 8},
    {"ds_grid_add_grid_region", F_GridGridRegion<DSGRID_ADD>, 8},
    {"ds_grid_multiply_grid_region", F_GridGridRegion<DSGRID_MULTIPLY>, 8},
    {"ds_grid_get", DS_GridGetBounded, 3},
    {"ds_grid_get_sum", F_GridRegionQuery<&CDS_Grid::GetSum>, 5},
    {"ds_grid_get_max", F_GridRegionQuery<&CDS_Grid::GetMax>, 5},
    {"ds_grid_get_min", F_GridRegionQuery<&CDS_Grid::GetMin>, 5},
    {"ds_grid_get_mean", F_GridRegionQuery<&CDS_Grid::GetMean>, 5},
    {"ds_grid_get_disk_sum", F_GridDiskQuery<&CDS_Grid::GetDiskSum>, 4},
    {"ds_grid_get_disk_min", F_GridDiskQuery<&CDS_Grid::GetDiskMin>, 4},
    {"ds_grid_get_disk_max", F_GridDiskQuery<&CDS_Grid::GetDiskMax>, 4},
    {"ds_grid_get_disk_mean", F_GridDiskQuery<&CDS_Grid::GetDiskMean>, 4},
    {"ds_grid_value_exists", F_GridRegionSearch<&CDS_Grid::ValueExists>, 6},
    {"ds_grid_value_x", F_GridRegionSearch<&CDS_Grid::ValueX>, 6},
    {"ds_grid_value_y", F_GridRegionSearch<&CDS_Grid::ValueY>, 6},
    {"ds_grid_value_disk_exists", F_GridDiskSearch<&CDS_Grid::DiskValueExists>, 5},
    {"ds_grid_value_disk_x", F_GridDiskSearch<&CDS_Grid::DiskValueX>, 5},
    {"ds_grid_value_disk_y", F_GridDiskSearch<&CDS_Grid::DiskValueY>, 5},
    {"ds_grid_shuffle", F_GridShuffle, 1},
    {"ds_grid_sort", F_GridSort, 3},
    {"ds_grid_write", F_GridWrite, 1},
    {"ds_grid_read", F_GridRead, 2},
    {"ds_grid_to_mp_grid", F_GridToMpGrid, -1},
};
}  // namespace

// Unlike the pre and post forms it returns nothing. A cell outside the grid leaves the grid as it
// was and prints the bounds line.
void DS_GridSetBounded(RValue&, CInstance*, CInstance*, int, RValue* args) {
    int32_t index;
    CDS_Grid* grid = DS_GridArg(args, 0, &index);
    const int32_t x = Arg_GetInt32(args, 1);
    const int32_t y = Arg_GetInt32(args, 2);
    if (grid && BoundedCell(grid, index, x, y, "writing")) grid->SetCell(x, y, &args[3]);
}

// When the handle or the cell is bad, the result keeps whatever it held on entry.
void DS_GridGetBounded(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    int32_t index;
    CDS_Grid* grid = DS_GridArg(args, 0, &index);
    const int32_t x = Arg_GetInt32(args, 1);
    const int32_t y = Arg_GetInt32(args, 2);
    if (RValue* cell = grid ? BoundedCell(grid, index, x, y, "reading") : nullptr) DS_ReturnCopy(result, cell);
}

// Untested coordinates, as the release mode asks. A cell outside the grid
// still never reaches memory outside it: the one comparison against the
// cell count costs nothing next to the call.
void DS_GridSetFast(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CDS_Grid* grid = DS_GridArg(args);
    // Cells lie row by row: in a grid 10 wide, (3, 2) is offset 23. The int64 arithmetic keeps
    // large coordinates from wrapping into the valid range, and the width of 0 avoids reading
    // through a null grid.
    const int64_t offset = int64_t{Arg_GetInt32(args, 1)} + int64_t{Arg_GetInt32(args, 2)} * (grid ? grid->width : 0);
    // Only the offset is limited, not x and y apart: in a 10 by 5 grid, (12, 0) gives 12 and so
    // reaches cell (2, 1), while offset 50 is ignored without a message.
    if (grid && offset >= 0 && offset < int64_t{grid->width} * grid->height) {
        // Has to run before the store, which is handed grid->proxy on the next line.
        DS_NeedProxy(grid->proxy, DSKIND_GRID, grid, &args[3]);
        DS_StoreValue(grid->proxy, &grid->cells[offset], &args[3], true);
    }
}

void DS_GridGetFast(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CDS_Grid* grid = DS_GridArg(args);
    // The same offset rule as DS_GridSetFast, so a pair of coordinates reads the very cell it
    // would write.
    const int64_t offset = int64_t{Arg_GetInt32(args, 1)} + int64_t{Arg_GetInt32(args, 2)} * (grid ? grid->width : 0);
    if (grid && offset >= 0 && offset < int64_t{grid->width} * grid->height) DS_ReturnCopy(result, &grid->cells[offset]);
}

// Any nonzero value selects the tested routines. Set and get are switched together, since they
// treat an x beyond the width differently in the two modes.
void DS_SetGridBoundsChecking(unsigned char bounded) {
    g_DsGridBoundsChecking = bounded != 0;
    // Replacement goes by name, so these strings must match the entries in kGridBuiltins.
    Builtin_ReplaceRoutine("ds_grid_set", bounded ? DS_GridSetBounded : DS_GridSetFast);
    Builtin_ReplaceRoutine("ds_grid_get", bounded ? DS_GridGetBounded : DS_GridGetFast);
}

void DS_RegisterGridBuiltins() { Builtin_RegisterTable(kGridBuiltins); }
