// Least of the built-in variable table (registration by index) until the
// VM's table lands.
#include <cstring>

#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"

BuiltinVariableEntry g_BuiltinVariables[BUILTIN_VARIABLE_MAX];
int32_t g_BuiltinVariableCount = 0;
int32_t g_BuiltinInstanceVariableCount = 0;

void Variable_BuiltIn_Register(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter) {
    // A full table drops the variable without a report.
    if (g_BuiltinVariableCount >= BUILTIN_VARIABLE_MAX) return;
    // The old count becomes the index, so the first variable registered gets id 0.
    BuiltinVariableEntry& entry = g_BuiltinVariables[g_BuiltinVariableCount++];
    MemoryManager::Free(entry.name);
    // Counts the closing zero: "score" takes 6 bytes.
    size_t n = std::strlen(name) + 1;
    entry.name = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
    // If the allocation fails the entry still counts and keeps its accessors, with a null name.
    if (entry.name) std::memcpy(entry.name, name, n);
    entry.getter = getter;
    entry.setter = setter;
    entry.canSet = setter != nullptr;
}
