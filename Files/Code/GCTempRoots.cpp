// The temporary-root stack: the object being written into, so that value
// copies can name the container to the write barrier.
#include "Files/Code/GCHooks.h"
#include "Platform/MemoryManager.h"

namespace {
ZZObjectBase** g_items = nullptr;
int32_t g_count = 0;
int32_t g_capacity = 0;
}  // namespace

void GCTempRoots_Push(ZZObjectBase* object) {
    if (g_count == g_capacity) {
        int32_t grown = g_capacity ? g_capacity * 2 : 1;
        auto** block = static_cast<ZZObjectBase**>(
            MemoryManager::ReAlloc(g_items, sizeof(ZZObjectBase*) * uint64_t(grown), __FILE__, __LINE__));
        // Without room the push is lost; count it anyway so that pops stay paired.
        if (block) {
            g_items = block;
            g_capacity = grown;
        }
    }
    if (g_count < g_capacity) g_items[g_count] = object;
    ++g_count;
}

void GCTempRoots_Pop(int32_t count) {
    g_count = count >= g_count ? 0 : g_count - count;
}

int32_t GCTempRoots_Depth() { return g_count; }

ZZObjectBase* GCTempRoots_Top() {
    if (g_count == 0 || g_count > g_capacity) return nullptr;
    return g_items[g_count - 1];
}
