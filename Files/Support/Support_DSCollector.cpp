// The collector's walk over the data-structure tables: what every live
// container holds is queued for marking when a collection begins. A
// container's proxy marks the same values once it is traced; the walk makes
// the tables themselves a root, so a stored struct or array stays alive for
// as long as its container is in a table.
#include "Files/Code/GCInternal.h"
#include "Files/Support/Support_DSTables.h"

namespace {
// Containers without a proxy hold no array, struct or accessor: they cost
// one test each.
template <typename T>
void MarkTable(const DsTable<T>& table) {
    for (int32_t i = 0; i < table.count; ++i) {
        const T* container = table.items[i];
        if (container && container->proxy) DS_MarkValues(container);
    }
}
}  // namespace

void GC_MarkDataStructures() {
    DsLockScope lock;
    MarkTable(g_DsMaps);
    MarkTable(g_DsLists);
    MarkTable(g_DsStacks);
    MarkTable(g_DsQueues);
    MarkTable(g_DsGrids);
    MarkTable(g_DsPriorities);
}
