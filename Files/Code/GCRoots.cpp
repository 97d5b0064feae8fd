// Roots that live outside script objects: enumerators registered by other
// subsystems name them at every collector step, into the root list of the
// generation being collected.
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Platform/MemoryManager.h"

namespace {
struct Enumerator {
    GCRootEnumerator routine;
    void* context;
};
Enumerator* g_enumerators = nullptr;
int32_t g_count = 0;
int32_t g_capacity = 0;
// Root list being filled, null outside an enumeration.
GCGeneration* g_filling = nullptr;
}  // namespace

void GC_RegisterRootEnumerator(GCRootEnumerator enumerator, void* context) {
    if (!enumerator) return;
    if (g_count == g_capacity) {
        int32_t grown = g_capacity ? g_capacity * 2 : 4;
        auto* block = static_cast<Enumerator*>(
            MemoryManager::ReAlloc(g_enumerators, sizeof(Enumerator) * uint64_t(grown), __FILE__, __LINE__));
        if (!block) return;
        g_enumerators = block;
        g_capacity = grown;
    }
    g_enumerators[g_count++] = Enumerator{enumerator, context};
}

void GC_UnregisterRootEnumerator(GCRootEnumerator enumerator, void* context) {
    for (int32_t i = 0; i < g_count; ++i) {
        if (g_enumerators[i].routine != enumerator || g_enumerators[i].context != context) continue;
        for (int32_t j = i + 1; j < g_count; ++j) g_enumerators[j - 1] = g_enumerators[j];
        --g_count;
        return;
    }
}

void GCRoots_Enumerate(int32_t generation) {
    g_filling = GC_Generation(generation);
    for (int32_t i = 0; i < g_count; ++i) g_enumerators[i].routine(g_enumerators[i].context);
    g_filling = nullptr;
}

void GC_AddRoot(ZZObjectBase* object) {
    if (g_filling && object) g_filling->AddObject(object, true);
}

void GC_AddRootValue(const RValue* value) {
    if (value) GC_AddRoot(GC_ValueObject(value));
}
