#include "Files/Code/RValueRecursionGuard.h"

#include <cstdint>
#include <cstring>

#include "Files/Base/Console.h"
#include "Platform/MemoryManager.h"

namespace {
const void** g_entries = nullptr;
int g_count = 0;
int g_capacity = 0;

// Index of the first entry greater than p. Addresses are compared as
// integers, as Pointer_Compare does, in place: the search runs as a writer
// enters and leaves every container it walks.
int UpperBound(const void* p) {
    const auto key = reinterpret_cast<uintptr_t>(p);
    int low = 0, high = g_count;
    while (low < high) {
        int mid = (low + high) / 2;
        if (reinterpret_cast<uintptr_t>(g_entries[mid]) <= key)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}
}  // namespace

int Pointer_Compare(const void* a, const void* b) {
    auto x = reinterpret_cast<uintptr_t>(a);
    auto y = reinterpret_cast<uintptr_t>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

namespace {
// Inserts p at its place `at`; -1 when the entries cannot grow.
int InsertAt(const void* p, int at) {
    if (g_count == g_capacity) {
        int grown = g_capacity ? g_capacity + g_capacity / 2 : 10;
        auto** block = static_cast<const void**>(
            MemoryManager::ReAlloc(g_entries, sizeof(void*) * grown, __FILE__, __LINE__));
        if (!block) return -1;
        g_entries = block;
        g_capacity = grown;
    }
    std::memmove(g_entries + at + 1, g_entries + at, sizeof(void*) * (g_count - at));
    g_entries[at] = p;
    ++g_count;
    return at;
}
}  // namespace

int RecursionGuard_Push(const void* p) { return InsertAt(p, UpperBound(p)); }

bool RecursionGuard_Enter(const void* p) {
    int at = UpperBound(p);
    if (at > 0 && g_entries[at - 1] == p) return false;
    InsertAt(p, at);
    return true;
}

bool RecursionGuard_Contains(const void* p) {
    int at = UpperBound(p);
    return at > 0 && g_entries[at - 1] == p;
}

void RecursionGuard_Pop(const void* p) {
    int at = UpperBound(p) - 1;
    if (at < 0 || g_entries[at] != p) {
        g_RunnerConsole->Output("This should not happen\n");
        return;
    }
    std::memmove(g_entries + at, g_entries + at + 1, sizeof(void*) * (g_count - at - 1));
    --g_count;
}
