// load_csv's loader: the cells of a comma-separated file as the strings of a
// new ds_grid.
#include "Files/Code/RValue.h"
#include "Files/Support/Support_CSV.h"
#include "Files/Support/Support_DSStore.h"
#include "Files/Support/Support_DSTables.h"

namespace {
struct GridLoad {
    int32_t index = -1;
};

bool BeginGrid(void* user, int columns, int rows) {
    RValue handle;
    RValue_InitUndefined(&handle);
    DS_GridCreate(&handle, columns, rows);
    static_cast<GridLoad*>(user)->index = RValue_Kind(&handle) == KIND_REF ? RValue_RefIndexOf(&handle) : -1;
    return static_cast<GridLoad*>(user)->index >= 0;
}

void StoreCell(void* user, int column, int row, const char* text) {
    CDS_Grid* grid = g_DsGrids.Get(static_cast<GridLoad*>(user)->index);
    if (!grid || !grid->Contains(column, row)) return;
    RValue cell;
    DS_InitString(&cell, text);
    grid->SetCell(column, row, &cell);
    RValue_Free(&cell);
}
}  // namespace

int32_t CSV_Load(const char* name) {
    GridLoad load;
    const CSVSink sink{&load, BeginGrid, StoreCell};
    if (!CSV_ReadFile(name, sink)) return -1;
    return load.index;
}
