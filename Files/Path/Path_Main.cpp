// The path table and its slot rules.
#include "Files/Path/Path_Main.h"
#include "Files/Base/AssetNames.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Files/Base/ErrorHook.h"
#include "Files/Particle/Particle.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Table.h"
#include "Platform/MemoryManager.h"

// Keeps the game's paths in two parallel arrays, pointers and names, that share one slot index.
// Adding and duplicating build the path first and then pass it to AppendSlot, which grows the
// arrays through Reserve and takes ownership. Lookups go through Path_Get, so the range check and
// the empty-slot check sit in one place. Deleting nulls a slot but leaves count alone, so the
// other indices stay valid.
PathTable g_Paths;

namespace {

CPath* NewPath() {
    // Memory manager storage plus placement new, so the object must be released by DeletePath and
    // not by a plain delete.
    void* block = MemoryManager::Alloc(sizeof(CPath), __FILE__, __LINE__, false);
    return block ? new (block) CPath() : nullptr;
}

char* NewPathName(int32_t index) {
    // Room enough: 9 characters of prefix, at most 11 for an int32_t and the terminator make 21.
    char name[32];
    std::snprintf(name, sizeof name, "__newpath%d", index);
    return MemoryManager_StrDup(name);
}

// Appends a slot holding `path` and its generated name; -1 (and the path
// deleted) when the arrays cannot grow.
int32_t AppendSlot(CPath* path, int32_t capacity) {
    if (!path) return -1;
    if (!g_Paths.Reserve(capacity)) {
        DeletePath(path);
        return -1;
    }
    const int32_t index = g_Paths.count++;
    g_Paths.paths[index] = path;
    g_Paths.names[index] = NewPathName(index);
    AssetNames_Changed();
    return index;
}

}  // namespace

void DeletePath(CPath* path) {
    if (!path) return;
    path->~CPath();
    MemoryManager::Free(path);
}

bool PathTable::Reserve(int32_t wanted) {
    if (wanted <= capacity) return true;
    const uint64_t pathBytes = static_cast<uint64_t>(wanted) * sizeof(CPath*);
    const uint64_t nameBytes = static_cast<uint64_t>(wanted) * sizeof(char*);
    void* newPaths = paths ? MemoryManager::ReAlloc(paths, pathBytes, __FILE__, __LINE__)
                           : MemoryManager::Alloc(pathBytes, __FILE__, __LINE__, false);
    if (!newPaths) return false;
    // Stored before the names are grown, because ReAlloc may have moved the block. If the names
    // then fail, capacity keeps its old value, which both arrays still satisfy.
    paths = static_cast<CPath**>(newPaths);
    void* newNames = names ? MemoryManager::ReAlloc(names, nameBytes, __FILE__, __LINE__)
                           : MemoryManager::Alloc(nameBytes, __FILE__, __LINE__, false);
    if (!newNames) return false;
    names = static_cast<char**>(newNames);
    // Path_Load raises count straight after reserving, so the fresh entries must already read as
    // empty slots.
    for (int32_t i = capacity; i < wanted; ++i) {
        paths[i] = nullptr;
        names[i] = nullptr;
    }
    capacity = wanted;
    return true;
}

void Path_FreeAll() {
    AssetNames_Changed();
    for (int32_t i = 0; i < g_Paths.count; ++i) {
        DeletePath(g_Paths.paths[i]);
        MemoryManager::Free(g_Paths.names[i]);
    }
    MemoryManager::Free(g_Paths.paths);
    MemoryManager::Free(g_Paths.names);
    // Back to null pointers and zero counts, so a second call finds nothing to destroy and the
    // next Reserve allocates afresh.
    g_Paths = PathTable{};
}

// The table is emptied at start-up and before each game's chunks are read,
// so a restart never sees the last game's paths.
void Path_Init() { Path_FreeAll(); }
void Path_ClearTable() { Path_FreeAll(); }

int32_t Path_Count() { return g_Paths.count; }

int32_t Path_CountLoaded() {
    int32_t loaded = 0;
    for (int32_t i = 0; i < g_Paths.count; ++i) loaded += g_Paths.paths[i] != nullptr ? 1 : 0;
    return loaded;
}

CPath* Path_Get(int32_t index) { return index >= 0 && index < g_Paths.count ? g_Paths.paths[index] : nullptr; }

bool Path_Exists(int32_t index) { return Path_Get(index) != nullptr; }

const char* Path_GetName(int32_t index) { return Path_Get(index) ? g_Paths.names[index] : "<undefined>"; }

int32_t Path_Find(const char* name) {
    if (!name) return -1;
    for (int32_t i = 0; i < g_Paths.count; ++i) {
        // A used slot can have a null name after Path_Assign, which strcmp must not be given.
        if (g_Paths.paths[i] && g_Paths.names[i] && std::strcmp(g_Paths.names[i], name) == 0) return i;
    }
    return -1;
}

int32_t Path_Add() {
    int32_t capacity = g_Paths.capacity;
    // A full table grows by half, or to count + 11 when half adds nothing: 0 becomes 11, 11
    // becomes 16, 1 becomes 12.
    if (g_Paths.count >= capacity) capacity = capacity * 3 / 2 > g_Paths.count ? capacity * 3 / 2 : g_Paths.count + 11;
    return AppendSlot(NewPath(), capacity);
}

int32_t Path_Duplicate(int32_t index) {
    const CPath* source = Path_Get(index);
    if (!source) return -1;
    CPath* copy = NewPath();
    if (copy) copy->Assign(source);
    // Growing moves only the pointer array, never the CPath objects. A full table gains exactly
    // one slot here.
    return AppendSlot(copy, g_Paths.count + 1);
}

bool Path_Assign(int32_t target, int32_t source) {
    const CPath* from = Path_Get(source);
    if (!from || target < 0 || target >= g_Paths.count) return false;
    // Tested after the source lookup, so an empty slot assigned to itself returns false without a
    // report.
    if (target == source) {
        ErrorHook_Report("ERROR: Can not assign a path to itself!");
        return false;
    }
    if (!g_Paths.paths[target]) g_Paths.paths[target] = NewPath();
    if (!g_Paths.paths[target]) return false;
    g_Paths.paths[target]->Assign(from);
    return true;
}

bool Path_Delete(int32_t index) {
    if (!Path_Get(index)) return false;
    AssetNames_Changed();
    DeletePath(g_Paths.paths[index]);
    MemoryManager::Free(g_Paths.names[index]);
    g_Paths.paths[index] = nullptr;
    g_Paths.names[index] = nullptr;
    return true;
}
