/*
 * Keeps copies of the tokens in a fixed array, of which the first s_parameterCount entries are in
 * use; clearing frees those copies, so pointers handed out before then must not be kept.
 */
#include "Files/Option/ParameterList.h"
#include "Platform/MemoryManager.h"

namespace {
char* s_parameters[kParameterListSize];
int s_parameterCount = 0;
}  // namespace

void Parameter_Clear() {
    for (int i = 0; i < s_parameterCount; ++i) MemoryManager::Free(s_parameters[i]);
    s_parameterCount = 0;
}

bool Parameter_Add(const char* token) {
    if (s_parameterCount >= kParameterListSize) return false;
    s_parameters[s_parameterCount++] = MemoryManager_StrDup(token);
    return true;
}

const char* Parameter_Get(int n) { return n >= 0 && n < s_parameterCount ? s_parameters[n] : nullptr; }

int Parameter_Count() { return s_parameterCount; }
