#include "Files/Support/Support_IniTable.h"
#include "Platform/MemoryManager.h"
#include <cstring>

int IniTable_Search(const IniTable* table, const char* name, IniNameOf nameOf) {
    int low = 0;
    int high = table->count - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int order = std::strcmp(nameOf(table->byName[middle]), name);
        if (order == 0) return middle;
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return -low - 1;
}

void* IniTable_Find(const IniTable* table, const char* name, IniNameOf nameOf) {
    const int index = IniTable_Search(table, name, nameOf);
    return index >= 0 ? table->byName[index] : nullptr;
}

bool IniTable_Insert(IniTable* table, void* record, IniNameOf nameOf) {
    const int found = IniTable_Search(table, nameOf(record), nameOf);
    if (found >= 0) return false;
    if (table->count == table->capacity) {
        const int capacity = table->capacity == 0 ? 8 : table->capacity * 2;
        const uint64_t bytes = sizeof(void*) * static_cast<uint64_t>(capacity);
        auto* byName = static_cast<void**>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true));
        auto* byCreation = static_cast<void**>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true));
        if (byName == nullptr || byCreation == nullptr) {
            MemoryManager::Free(byName);
            MemoryManager::Free(byCreation);
            return false;
        }
        if (table->count > 0) {
            std::memcpy(byName, table->byName, sizeof(void*) * table->count);
            std::memcpy(byCreation, table->byCreation, sizeof(void*) * table->count);
        }
        MemoryManager::Free(table->byName);
        MemoryManager::Free(table->byCreation);
        table->byName = byName;
        table->byCreation = byCreation;
        table->capacity = capacity;
    }
    const int at = -found - 1;
    std::memmove(table->byName + at + 1, table->byName + at, sizeof(void*) * (table->count - at));
    table->byName[at] = record;
    table->byCreation[table->count] = record;
    ++table->count;
    return true;
}

void* IniTable_Remove(IniTable* table, const char* name, IniNameOf nameOf) {
    const int at = IniTable_Search(table, name, nameOf);
    if (at < 0) return nullptr;
    void* record = table->byName[at];
    std::memmove(table->byName + at, table->byName + at + 1, sizeof(void*) * (table->count - at - 1));
    int created = 0;
    while (table->byCreation[created] != record) ++created;
    std::memmove(table->byCreation + created, table->byCreation + created + 1, sizeof(void*) * (table->count - created - 1));
    --table->count;
    return record;
}

void IniTable_Release(IniTable* table) {
    MemoryManager::Free(table->byName);
    MemoryManager::Free(table->byCreation);
    *table = IniTable{};
}
