/*
 * Turns variable names into slot ids and back, and holds the variable counts. Names of the newer
 * format go into one table and a name map, so finding them needs no scan; older ones go into a
 * second table searched from its start. Both number from the same base, so the format flag decides
 * which table an id is read back from. A version counter rises when the map gains a name or is
 * replaced, which makes ids cached by string record stale.
 */
#include "Files/Code/Code_Variable.h"

#include <cstring>

#include "Files/Code/SharedString.h"
#include "Files/Code/VM_NameMap.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"

namespace {

// Owned name copies; entry k is the name of slot id 100000 + k.
struct NameTable {
    char** entries = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    void Clear() {
        for (int32_t i = 0; i < count; ++i) MemoryManager::Free(entries[i]);
        count = 0;
    }
    // On failure the old block and capacity stay in place.
    bool Reserve(int32_t wanted) {
        if (wanted <= capacity) return true;
        auto* grown = static_cast<char**>(
            MemoryManager::ReAlloc(entries, sizeof(char*) * static_cast<uint64_t>(wanted), __FILE__, __LINE__));
        if (grown == nullptr) return false;
        entries = grown;
        capacity = wanted;
        return true;
    }
    // Appends a copy, growing to (3 x capacity + 2) / 2 when full; the new index or -1.
    int32_t Append(const char* name) {
        // Capacity 8 grows to 13, then 20; the + 2 lets a capacity of 1 reach 2.
        if (count == capacity && !Reserve(capacity < 1 ? 8 : (3 * capacity + 2) / 2)) return -1;
        entries[count] = MemoryManager_StrDup(name);
        return count++;
    }
};

NameTable s_names;
NameTable s_legacy;
VMNameMap* s_slotNames = nullptr;

bool s_newFormat = true;
uint32_t s_globalCount = 0;
uint32_t s_instanceCount = 2;
uint32_t s_localCount = 0;

VMNameMap& SlotNames() {
    if (s_slotNames == nullptr) s_slotNames = new VMNameMap(true);
    return *s_slotNames;
}

// Adds without checking for duplicates, so callers search the map first. The fourth name, at index
// 3, gets id 100003.
int32_t AddScriptName(const char* name) {
    int32_t k = s_names.Append(name);
    if (k < 0) return -1;
    int32_t id = vm::VARIABLE_ID_BASE + k;
    SlotNames().Insert(name, id);
    ++g_VariableSlotNamesVersion;
    return id;
}

} // namespace

// Numbering restarts at 100000, so an earlier id may come to mean another name; the new version
// forces cached ids to be looked up again.
void Variable_InitTables(int32_t, int32_t nameCapacity) {
    s_names.Clear();
    MemoryManager::Free(s_names.entries);
    s_names.entries = nullptr;
    s_names.capacity = 0;
    if (nameCapacity > 0) s_names.Reserve(nameCapacity);
    delete s_slotNames;
    s_slotNames = new VMNameMap(true);
    ++g_VariableSlotNamesVersion;
}

// A null name counts as empty here, where Variable_FindOrAddSlotId gives -1. The map is asked
// before the built-ins, so an entry from Variable_AddSlotName wins over a built-in of that name.
int32_t Variable_Instance_Find(const char* name) {
    if (name == nullptr) name = "";
    int32_t id = SlotNames().Find(name);
    if (id >= 0) return id;
    id = Variable_BuiltIn_Find(name);
    if (id >= 0) return id;
    return AddScriptName(name);
}

// Neither reads nor changes the map, so the version stays as it is.
int32_t Variable_Global_FindOrAdd(const char* name) {
    if (name == nullptr) name = "";
    int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) return builtin;
    for (int32_t i = 0; i < s_legacy.count; ++i) {
        if (s_legacy.entries[i] != nullptr && std::strcmp(s_legacy.entries[i], name) == 0) {
            return vm::VARIABLE_ID_BASE + i;
        }
    }
    if (!s_legacy.Reserve(s_legacy.count + 1)) return -1;
    s_legacy.entries[s_legacy.count] = MemoryManager_StrDup(name);
    return vm::VARIABLE_ID_BASE + s_legacy.count++;
}

int32_t Variable_FindSlotId(const char* name) {
    if (name == nullptr) return -1;
    return SlotNames().Find(name);
}

int32_t Variable_FindOrAddSlotId(const char* name) {
    if (name == nullptr) return -1;
    int32_t id = SlotNames().Find(name);
    if (id >= 0) return id;
    id = Variable_BuiltIn_Find(name);
    if (id >= 0) return id;
    return AddScriptName(name);
}

VariableRecordSlot g_VariableRecordSlots[VARIABLE_RECORD_SLOTS];

int32_t Variable_FindOrAddSlotIdOfRecord(SharedString* name) {
    if (name == nullptr) return Variable_FindOrAddSlotId("");
    // Two records can map to the same entry; the later one then evicts the earlier.
    VariableRecordSlot& slot = Variable_RecordSlotOf(name);
    if (slot.name == name && slot.version == g_VariableSlotNamesVersion) return slot.id;
    int32_t id = Variable_FindOrAddSlotId(SharedString_Text(name));
    // Referenced before the old one is released, as both are the same record when only the version
    // was stale.
    SharedString_AddRef(name);
    if (slot.name != nullptr) SharedString_Release(slot.name);
    // The version is read after the lookup, which may have raised it by adding the name: started
    // at 5, the entry is stored with 6 and matches next time.
    slot = VariableRecordSlot{name, id, g_VariableSlotNamesVersion};
    return id;
}

void Variable_AddSlotName(const char* name, int32_t id) {
    SlotNames().Insert(name, id);
    ++g_VariableSlotNamesVersion;
}

// Only looks up: an unknown name is not added.
int32_t Variable_FindForDebugger(const char* name, int32_t kind) {
    int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) return builtin;
    if (kind == 0 || kind == 1 || kind == 2 || kind == 4) return Variable_FindSlotId(name);
    return -1;
}

const char* Variable_GetName(int32_t, int32_t id) {
    // Negative ids also take this path, so k below is at least 0.
    if (id < vm::VARIABLE_ID_BASE) return Variable_BuiltIn_GetName(id);
    int32_t k = id - vm::VARIABLE_ID_BASE;
    const NameTable& table = s_newFormat ? s_names : s_legacy;
    if (k < table.count && table.entries[k] != nullptr) return table.entries[k];
    return "<unknown variable>";
}

int32_t Variable_NameCount() { return s_newFormat ? s_names.count : s_legacy.count; }

void Variable_Shutdown() {}

uint32_t Variable_GlobalCount() { return s_globalCount; }
uint32_t Variable_InstanceSlotCount() { return s_instanceCount; }
uint32_t Variable_LocalSlotCount() { return s_localCount; }

void Variable_SetCounts(uint32_t globalCount, uint32_t instanceCount, uint32_t localCount) {
    s_globalCount = globalCount;
    // Zero falls back to 2, the starting value.
    s_instanceCount = instanceCount == 0 ? 2 : instanceCount;
    s_localCount = localCount;
}

void Variable_SetInstanceSlotCount(uint32_t count) { s_instanceCount = count == 0 ? 2 : count; }

void Variable_SetNewFormat(bool newFormat) { s_newFormat = newFormat; }
