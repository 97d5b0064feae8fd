/*
 * Keeps the built-in functions in one growing array whose index is the function id, with a hash
 * map from name to id beside it. Registration appends to both, lookups by name go through the map,
 * and freeing the table advances a serial that is stored with cached ids. Scripts and extensions
 * share the same number space above the built-ins, each kind starting at its own base.
 */
#include "Files/Code/Builtin.h"
#include "Files/Extension/Extension.h"
#include "Files/Script/Script_Main.h"
#include "Platform/MemoryManager.h"
#include "Platform/OpenHashMap.h"

BuiltinFunctionEntry* CurrentBuiltin = nullptr;

BuiltinFunctionEntry* g_BuiltinTable = nullptr;
int32_t g_BuiltinCount = 0;
uint32_t g_BuiltinTableSerial = 1;

namespace {
constexpr int32_t TABLE_GROWTH = 500;
int32_t g_capacity = 0;
// Name to the id of the first entry registered under it; the names are the
// entries' own constant texts. Filled as entries are appended, so it never
// needs rebuilding: entries are only ever added until the table is freed.
OpenHashMap<const char*, int32_t>* g_byName = nullptr;

void IndexName(const char* name, int32_t id) {
    if (name == nullptr) return;
    if (g_byName == nullptr) g_byName = new OpenHashMap<const char*, int32_t>(256);
    if (g_byName->Find(name) < 0) g_byName->Insert(name, id);
}
}  // namespace

void Builtin_Register(const char* name, BuiltinRoutine routine, int32_t argCount, int) {
    if (g_BuiltinCount == g_capacity) {
        // Growth can move the array, so entry pointers taken earlier go stale while ids stay
        // valid. The first call allocates 500 entries and the 501st grows the table to 1000; if
        // growing fails, the function is not registered and the old table stays in use.
        auto* grown = static_cast<BuiltinFunctionEntry*>(MemoryManager::ReAlloc(
            g_BuiltinTable, sizeof(BuiltinFunctionEntry) * uint64_t(g_capacity + TABLE_GROWTH), __FILE__, __LINE__));
        if (!grown) return;
        g_BuiltinTable = grown;
        g_capacity += TABLE_GROWTH;
    }
    g_BuiltinTable[g_BuiltinCount] = BuiltinFunctionEntry{name, routine, argCount};
    IndexName(name, g_BuiltinCount);
    ++g_BuiltinCount;
}

void Builtin_RegisterTable(const BuiltinTableEntry* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) Builtin_Register(rows[i].name, rows[i].routine, rows[i].argCount);
}

int32_t Builtin_FindId(const char* name) {
    if (name == nullptr || g_byName == nullptr) return -1;
    int32_t at = g_byName->Find(name);
    return at >= 0 ? g_byName->entries[at].value : -1;
}

void Builtin_ReplaceRoutine(const char* name, BuiltinRoutine routine) {
    int32_t id = Builtin_FindId(name);
    if (id >= 0) g_BuiltinTable[id].routine = routine;
}

void Builtin_GetEntry(int32_t id, const char** name, BuiltinRoutine* routine, int32_t* argCount) {
    // A bad id leaves the three outputs as the caller set them.
    if (id < 0 || id >= g_BuiltinCount) return;
    *name = g_BuiltinTable[id].name;
    *routine = g_BuiltinTable[id].routine;
    *argCount = g_BuiltinTable[id].argCount;
}

int32_t Builtin_Count() { return g_BuiltinCount; }
int32_t Builtin_Capacity() { return g_capacity; }

const char* Builtin_GetName(const BuiltinFunctionEntry* entry) { return entry ? entry->name : "Unknown Function"; }

int32_t BuiltinByName::LookUp() {
    m_id = Builtin_FindId(m_name);
    // The serial dates the id: it differs from the current one once the table has been freed.
    m_tableSerial = g_BuiltinTableSerial;
    return m_id;
}

void Builtin_FreeTable() {
    delete g_byName;
    g_byName = nullptr;
    ++g_BuiltinTableSerial;
    MemoryManager::Free(g_BuiltinTable);
    g_BuiltinTable = nullptr;
    g_BuiltinCount = 0;
    g_capacity = 0;
}

bool Code_FindFunctionId(const char* name, int32_t* id) {
    *id = -1;
    if (!name || !*name) return false;
    // Scripts are searched first, then extensions, then built-ins, so a script hides a built-in of
    // the same name.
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
    *id = Builtin_FindId(name);
    return *id >= 0;
}

int32_t Code_GetFunctionArgCount(int32_t id) {
    // The ranges are tested from the highest base down, since an extension id would also pass the
    // script test.
    if (id >= FUNCTION_ID_EXTENSION_BASE) return Extension_GetFunctionArgCount(id - FUNCTION_ID_EXTENSION_BASE);
    if (id >= FUNCTION_ID_SCRIPT_BASE) return -1;
    if (id < 0 || id >= g_BuiltinCount) return FUNCTION_ARGCOUNT_UNKNOWN;
    return g_BuiltinTable[id].argCount;
}
