// A new grid in the grid table, as ds_grid_create and CSV loading make it.
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Support/Support_DSTables.h"

void DS_GridCreate(RValue* result, int32_t width, int32_t height) {
    if (width < 0 || height < 0) {
        ErrorHook_Report("ds_grid_create :: invalid ds_grid size (%d, %d)", width, height);
        RValue_InitRef(result, REFKIND_DS_GRID, -1);
        return;
    }
    const int32_t index = g_DsGrids.AllocIndex();
    if (index < 0) return;
    g_DsGrids.items[index] = new CDS_Grid(width, height);
    RValue_InitRef(result, REFKIND_DS_GRID, index);
}
