/*
 * Wraps one process-wide mutex, created by the first init or lock and never deleted; an unlock
 * before that does nothing.
 */
#include "Files/Code/MemoryManagerMutex.h"

#include "Platform/Mutex.h"

static Mutex* g_memoryManagerMutex = nullptr;

void MemoryManagerMutex_Init() {
    if (!g_memoryManagerMutex) g_memoryManagerMutex = new Mutex("MemoryManagerMutex");
}

void MemoryManagerMutex_Lock() {
    MemoryManagerMutex_Init();
    g_memoryManagerMutex->Lock();
}

void MemoryManagerMutex_Unlock() {
    if (g_memoryManagerMutex) g_memoryManagerMutex->Unlock();
}
