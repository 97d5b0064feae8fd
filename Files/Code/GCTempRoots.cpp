// The temporary-root stack's storage and its growth; pushes and pops are
// inline in GCHooks.h.
#include "Files/Code/GCHooks.h"
#include "Platform/MemoryManager.h"

GCTempRootStack g_GCTempRoots;

void GCTempRoots_PushGrowing(ZZObjectBase* object) {
    GCTempRootStack& stack = g_GCTempRoots;
    if (stack.count == stack.capacity) {
        int32_t grown = stack.capacity ? stack.capacity * 2 : 1;
        auto** block = static_cast<ZZObjectBase**>(
            MemoryManager::ReAlloc(stack.items, sizeof(ZZObjectBase*) * uint64_t(grown), __FILE__, __LINE__));
        if (block) {
            stack.items = block;
            stack.capacity = grown;
        }
    }
    if (stack.count < stack.capacity) stack.items[stack.count] = object;
    ++stack.count;
}
