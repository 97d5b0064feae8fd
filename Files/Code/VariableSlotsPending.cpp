/*
 * Maps names to slot ids by their position in one growing table: the first name gets 100000, the
 * second 100001, and Variable_GetName subtracts the base to go back. Nothing here removes or
 * reorders entries, so an id keeps its name.
 */
#include "Files/Code/VariableSlotsPending.h"

#include <cstring>

#include "Files/Code/CodeText.h"

ZZObjectBase* GlobalObject = nullptr;

namespace {
uint32_t g_instanceSlotCount = 2;
char** g_names = nullptr;
int32_t g_nameCount = 0;
int32_t g_nameCapacity = 0;
constexpr int32_t FIRST_SLOT_ID = 100000;
}  // namespace

uint32_t Variable_InstanceSlotCount() { return g_instanceSlotCount; }
// A count of 0 falls back to 2, the initial value.
void Variable_SetInstanceSlotCount(uint32_t count) { g_instanceSlotCount = count == 0 ? 2 : count; }

int32_t Variable_FindSlotId(const char* name) {
    if (!name) return -1;
    for (int32_t i = 0; i < g_nameCount; ++i)
        if (std::strcmp(g_names[i], name) == 0) return FIRST_SLOT_ID + i;
    return -1;
}

int32_t Variable_FindOrAddSlotId(const char* name) {
    int32_t id = Variable_FindSlotId(name);
    if (id >= 0 || !name) return id;
    if (g_nameCount == g_nameCapacity) {
        int32_t capacity = g_nameCapacity ? g_nameCapacity * 2 : 64;
        char** grown = static_cast<char**>(Code_MemRealloc(g_names, sizeof(char*) * capacity));
        // The table pointer and capacity are replaced after success, so a failed growth leaves
        // both fields as they were.
        if (!grown) return -1;
        g_names = grown;
        g_nameCapacity = capacity;
    }
    g_names[g_nameCount] = Code_StrDup(name);
    return FIRST_SLOT_ID + g_nameCount++;
}

const char* Variable_GetName(int32_t, int32_t id) {
    int32_t i = id - FIRST_SLOT_ID;
    return (i >= 0 && i < g_nameCount) ? g_names[i] : "<unknown variable>";
}

int32_t Variable_BuiltIn_Find(const char*) { return -1; }
