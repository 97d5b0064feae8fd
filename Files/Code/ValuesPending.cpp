// No built-in registry or error unit exists yet; only the string copy does
// real work, since the command line keeps its tokens with it.
#include "Files/Code/ValuesPending.h"
#include "Platform/MemoryManager.h"
#include <cstring>

char* Code_StrDup(const char* text) {
    if (!text) return nullptr;
    size_t size = strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
    if (copy) memcpy(copy, text, size);
    return copy;
}

void Errors_Init() {}
void Errors_Shutdown() {}
void Builtin_FreeTable() {}
void MemoryManagerMutex_Init() {}
void ErrorForm_Create() {}
