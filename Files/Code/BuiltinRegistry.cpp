#include <cstring>

#include "Files/Code/Builtin.h"
#include "Files/Extension/Extension.h"
#include "Files/Script/Script_Main.h"
#include "Platform/MemoryManager.h"

BuiltinFunctionEntry* CurrentBuiltin = nullptr;

namespace {
constexpr int32_t TABLE_GROWTH = 500;
BuiltinFunctionEntry* g_table = nullptr;
int32_t g_count = 0;
int32_t g_capacity = 0;
}  // namespace

void Builtin_Register(const char* name, BuiltinRoutine routine, int32_t argCount, int) {
    if (g_count == g_capacity) {
        auto* grown = static_cast<BuiltinFunctionEntry*>(MemoryManager::ReAlloc(
            g_table, sizeof(BuiltinFunctionEntry) * uint64_t(g_capacity + TABLE_GROWTH), __FILE__, __LINE__));
        if (!grown) return;
        g_table = grown;
        g_capacity += TABLE_GROWTH;
    }
    g_table[g_count++] = BuiltinFunctionEntry{name, routine, argCount};
}

void Builtin_RegisterTable(const BuiltinTableEntry* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) Builtin_Register(rows[i].name, rows[i].routine, rows[i].argCount);
}

void Builtin_ReplaceRoutine(const char* name, BuiltinRoutine routine) {
    if (!name) return;
    for (int32_t i = 0; i < g_count; ++i) {
        if (std::strcmp(g_table[i].name, name) == 0) {
            g_table[i].routine = routine;
            return;
        }
    }
}

void Builtin_GetEntry(int32_t id, const char** name, BuiltinRoutine* routine, int32_t* argCount) {
    if (id < 0 || id >= g_count) return;
    *name = g_table[id].name;
    *routine = g_table[id].routine;
    *argCount = g_table[id].argCount;
}

BuiltinFunctionEntry* Builtin_Entry(int32_t id) { return (id >= 0 && id < g_count) ? &g_table[id] : nullptr; }
int32_t Builtin_Count() { return g_count; }
int32_t Builtin_Capacity() { return g_capacity; }

const char* Builtin_GetName(const BuiltinFunctionEntry* entry) { return entry ? entry->name : "Unknown Function"; }

void Builtin_FreeTable() {
    MemoryManager::Free(g_table);
    g_table = nullptr;
    g_count = 0;
    g_capacity = 0;
}

bool Code_FindFunctionId(const char* name, int32_t* id) {
    *id = -1;
    if (!name || !*name) return false;
    int32_t index = Script_FindIndex(name);
    if (index >= 0) {
        *id = index + FUNCTION_ID_SCRIPT_BASE;
        return true;
    }
    index = Extension_FindFunctionId(name);
    if (index >= 0) {
        *id = index + FUNCTION_ID_EXTENSION_BASE;
        return true;
    }
    for (int32_t i = 0; i < g_count; ++i) {
        if (std::strcmp(g_table[i].name, name) == 0) {
            *id = i;
            return true;
        }
    }
    return false;
}

int32_t Code_GetFunctionArgCount(int32_t id) {
    if (id >= FUNCTION_ID_EXTENSION_BASE) return Extension_GetFunctionArgCount(id - FUNCTION_ID_EXTENSION_BASE);
    if (id >= FUNCTION_ID_SCRIPT_BASE) return -1;
    if (id < 0 || id >= g_count) return FUNCTION_ARGCOUNT_UNKNOWN;
    return g_table[id].argCount;
}
