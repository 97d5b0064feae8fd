// The host tables the engine falls back to when its host installs none:
// the C library's allocator and streams, standard output, recursive POSIX
// mutexes and native threads with an atomic stop flag.
#include "ZZAL/src/ZZALHost.h"
#include <pthread.h>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <system_error>
#include <thread>

namespace {

// The pointer from here or from DefaultAllocAligned goes back through DefaultFree, since all three
// use the C heap.
void* DefaultAlloc(uint64_t size) { return malloc(size); }
void* DefaultAllocAligned(int32_t, uint64_t size) { return malloc(size); }
void DefaultFree(void* pointer) { free(pointer); }

// Exactly one callback runs, before this function returns. A null path takes the same route as a
// file that cannot be opened.
void DefaultOpen(const char* path, void* context, void (*onOpened)(void*, void*), void (*onFailed)(void*)) {
    FILE* file = path ? fopen(path, "r") : nullptr;
    if (file)
        onOpened(file, context);
    else
        onFailed(context);
}
int DefaultClose(void* file) { return fclose(static_cast<FILE*>(file)); }
size_t DefaultRead(void* destination, size_t itemSize, size_t itemCount, void* file) {
    return fread(destination, itemSize, itemCount, static_cast<FILE*>(file));
}
int DefaultSeek(void* file, int64_t offset, int origin) {
    static const int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // Origins 0, 1 and 2 index the table above. Any other value returns -1 with the stream
    // position untouched.
    if (origin < 0 || origin > 2) return -1;
    return fseeko(static_cast<FILE*>(file), static_cast<off_t>(offset), kOrigins[origin]);
}
int64_t DefaultTell(void* file) { return ftello(static_cast<FILE*>(file)); }

void DefaultLog(int32_t, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
}

// A lock that cannot be taken leaves the engine in no state to go on, and
// no exception may cross an engine thread: the process ends with the reason.
[[noreturn]] void MutexFailure(const char* what, int error) {
    fprintf(stderr, "[zzal] %s failed: %s\n", what, strerror(error));
    abort();
}

void* DefaultMutexCreate() {
    auto* mutex = static_cast<pthread_mutex_t*>(malloc(sizeof(pthread_mutex_t)));
    // The error is passed explicitly because MutexFailure prints strerror of its argument, not of
    // errno.
    if (!mutex) MutexFailure("allocating a mutex", ENOMEM);
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Recursive type: the owning thread may lock again without deadlock, and the mutex is released
    // after as many unlocks as locks.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    int error = pthread_mutex_init(mutex, &attributes);
    // The mutex does not depend on the attributes once it is initialised, so they go before the
    // result is checked.
    pthread_mutexattr_destroy(&attributes);
    if (error != 0) MutexFailure("creating a mutex", error);
    return mutex;
}
void DefaultMutexDestroy(void* mutex) {
    if (!mutex) return;
    pthread_mutex_destroy(static_cast<pthread_mutex_t*>(mutex));
    free(mutex);
}
void DefaultMutexLock(void* mutex) {
    int error = pthread_mutex_lock(static_cast<pthread_mutex_t*>(mutex));
    if (error != 0) MutexFailure("locking a mutex", error);
}
void DefaultMutexUnlock(void* mutex) { pthread_mutex_unlock(static_cast<pthread_mutex_t*>(mutex)); }

// The engine's opaque thread handle points to one of these. DefaultThreadStopAndJoin deletes it,
// or DefaultThreadCreate does when the native thread cannot start.
struct DefaultThread {
    std::thread native;
    std::atomic<bool> stopRequested{false};
};

void DefaultThreadCreate(void** handle, int (*entry)(void*), void* argument) {
    auto* thread = new (std::nothrow) DefaultThread;
    // The handle is in place before the thread runs: its body may poll it.
    if (handle) *handle = thread;
    // After a failed allocation the handle already holds null from the line above.
    if (!thread) return;
    try {
        // Both values are captured by copy, because the new thread may outlive this call. The
        // entry's return value is dropped.
        thread->native = std::thread([entry, argument] {
            try {
                entry(argument);
            } catch (...) {
                fputs("[zzal] an engine thread ended with an exception\n", stderr);
                abort();
            }
        });
    } catch (const std::system_error&) {
        // The std::thread constructor threw, so no body is running that could still read this
        // object.
        delete thread;
        if (handle) *handle = nullptr;
    }
}
void DefaultThreadStopAndJoin(void* handle) {
    auto* thread = static_cast<DefaultThread*>(handle);
    if (!thread) return;
    // The flag is set before the join, or a body that loops until told to stop would keep the join
    // waiting. The delete follows the join because the body may read the flag through its handle
    // until it returns. A thread must not pass its own handle here, as it cannot join itself.
    thread->stopRequested.exchange(true);
    if (thread->native.joinable()) thread->native.join();
    delete thread;
}
void DefaultThreadSleep(int32_t milliseconds) {
    if (milliseconds <= 0) return;
    // 1500 ms becomes 1 s and 500000000 ns; the remainder keeps the nanoseconds below one second,
    // as nanosleep requires.
    timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal cuts the sleep short and leaves the remaining time in wait, so the next turn sleeps
    // just the rest.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}
bool DefaultThreadShouldStop(void* handle) {
    auto* thread = static_cast<DefaultThread*>(handle);
    return thread && thread->stopRequested.load();
}

}  // namespace

// These tables are filled by position, so the functions must stand in the order of the struct's
// fields.
const ZZAL_AllocatorFunctions g_ZZALDefaultAllocator = {DefaultAlloc, DefaultAllocAligned, DefaultFree};
const ZZAL_FileSystemFunctions g_ZZALDefaultFileSystem = {DefaultOpen, DefaultClose, DefaultRead, DefaultSeek, DefaultTell};
const ZZAL_LogFunction g_ZZALDefaultLog = DefaultLog;
const ZZAL_MutexFunctions g_ZZALDefaultMutexes = {DefaultMutexCreate, DefaultMutexDestroy, DefaultMutexLock, DefaultMutexUnlock};
const ZZAL_ThreadFunctions g_ZZALDefaultThreads = {DefaultThreadCreate, DefaultThreadStopAndJoin, DefaultThreadSleep,
                                                   DefaultThreadShouldStop};
