/*
 * Finds the running program's path through /proc/self/exe on first use and keeps it in a static
 * block until LoadSave_ForgetExecutablePath frees it, which also invalidates the pointers handed
 * out earlier.
 */
#include "Files/Base/Console.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/MemoryManager.h"
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
char* s_executablePath = nullptr;
}

const char* File_GetExecutablePath() {
    if (s_executablePath != nullptr) return s_executablePath;
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts long results without an error, so a full 4096-byte buffer counts as a failure
    // and "" is cached.
    if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) {
        if (n < 0) perror("/proc/self/exe");
        n = 0;
    }
    buffer[n] = '\0';
    s_executablePath = static_cast<char*>(MemoryManager::Alloc(static_cast<uint64_t>(n) + 1, __FILE__, __LINE__, true));
    if (s_executablePath == nullptr) return "";
    std::memcpy(s_executablePath, buffer, static_cast<size_t>(n) + 1);
    if (n > 0) g_RunnerConsole->Output("ExeName= %s\n", s_executablePath);
    return s_executablePath;
}

void LoadSave_ForgetExecutablePath() {
    MemoryManager::Free(s_executablePath);
    s_executablePath = nullptr;
}
