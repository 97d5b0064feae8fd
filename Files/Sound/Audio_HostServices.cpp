// The runner's services that the audio engine calls instead of the system:
// memory from the memory manager (always zero-filled), the stdio file set,
// the console for its log, recursive mutexes, and threads whose stop
// request is guarded by a "TermMutex" of their own. Any engine thread may
// call them; the memory manager and the console lock on their own.
#include "Files/Sound/Audio_HostServices.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "Files/Base/Console.h"
#include "Files/IO/Linux/LoadSaveAudioCallbacks.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include "Platform/Thread.h"

namespace {

void* HostAllocate(uint64_t size) { return MemoryManager::Alloc(size, __FILE__, __LINE__, true); }

void* HostAllocateAligned(int32_t alignment, uint64_t size) {
    void* block = MemoryManager::AllocAligned(size, alignment, __FILE__, __LINE__);
    if (block != nullptr) std::memset(block, 0, size);
    return block;
}

void HostRelease(void* block) { MemoryManager::Free(block); }

void* HostCreateMutex() { return new Mutex(""); }

void HostDestroyMutex(void* handle) { delete static_cast<Mutex*>(handle); }

void HostLockMutex(void* handle) { static_cast<Mutex*>(handle)->Lock(); }

void HostUnlockMutex(void* handle) { static_cast<Mutex*>(handle)->Unlock(); }

// The handle is handed out even when the platform refuses the thread:
// stop_and_join frees it either way.
void HostCreateThread(void** out, int (*entry)(void*), void* argument) {
    auto* thread = new Thread();
    thread->passSelf = false;
    thread->termMutex = new Mutex("TermMutex");
    *out = thread;
    thread->Start(entry, argument, "audio");
}

void HostStopAndJoinThread(void* handle) {
    auto* thread = static_cast<Thread*>(handle);
    if (thread == nullptr) return;
    Thread_StopAndDelete(thread);
}

void HostSleepThread(int32_t milliseconds) {
    if (milliseconds > 0) Thread_SleepMs(milliseconds);
}

bool HostThreadShouldStop(void* handle) {
    auto* thread = static_cast<Thread*>(handle);
    thread->termMutex->Lock();
    const bool stop = thread->stopFlag;
    thread->termMutex->Unlock();
    return stop;
}

}  // namespace

void Audio_Log(int32_t, const char* format, ...) {
    char text[1024] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Printed as text: a sound name holding "%d" stays as it is.
    g_RunnerConsole->Output("%s", text);
}

const ZZAL_AllocatorFunctions g_AudioHostAllocator = {HostAllocate, HostAllocateAligned, HostRelease};
const ZZAL_MutexFunctions g_AudioHostMutexes = {HostCreateMutex, HostDestroyMutex, HostLockMutex, HostUnlockMutex};
const ZZAL_ThreadFunctions g_AudioHostThreads = {HostCreateThread, HostStopAndJoinThread, HostSleepThread,
                                                 HostThreadShouldStop};

ZZAL_FileSystemFunctions Audio_HostFiles() {
    ZZAL_FileSystemFunctions files{};
    Audio_FileCallbacks_Init(&files);
    return files;
}
