#pragma once
// The five tables through which the engine reaches its host for memory,
// files, logging, locks and threads. The host installs them before the
// engine starts; a null table installs the defaults over the C library and
// POSIX threads. The engine never calls the system for these itself.
#include <cstddef>
#include <cstdint>

struct ZZAL_AllocatorFunctions {
    void* (*alloc)(uint64_t size);
    void* (*alloc_aligned)(int32_t alignment, uint64_t size);  // required, never called by the engine
    void (*free)(void* pointer);                               // null allowed
};

// `open` calls exactly one continuation, before it returns or later.
struct ZZAL_FileSystemFunctions {
    void (*open)(const char* path, void* context, void (*on_opened)(void* file, void* context),
                 void (*on_failed)(void* context));
    int (*close)(void* file);
    size_t (*read)(void* destination, size_t itemSize, size_t itemCount, void* file);
    int (*seek)(void* file, int64_t offset, int origin);  // origin 0 start, 1 current, 2 end
    int64_t (*tell)(void* file);
};

typedef void (*ZZAL_LogFunction)(int32_t level, const char* format, ...);

// Mutexes must be recursive: the engine locks again on a thread that holds one.
struct ZZAL_MutexFunctions {
    void* (*create)();
    void (*destroy)(void* mutex);
    void (*lock)(void* mutex);
    void (*unlock)(void* mutex);
};

struct ZZAL_ThreadFunctions {
    void (*create)(void** handle, int (*entry)(void* argument), void* argument);
    void (*stop_and_join)(void* handle);  // asks to stop, waits for the entry to return, frees the handle
    void (*sleep)(int32_t milliseconds);  // 0 or less returns at once
    bool (*should_stop)(void* handle);
};

// Each returns 0, or 3 when the table has a null entry (the previous table
// stays in force). A null table installs the defaults.
int32_t ZZAL_SetAllocatorFunctions(const ZZAL_AllocatorFunctions* functions);
int32_t ZZAL_SetFileSystemFunctions(const ZZAL_FileSystemFunctions* functions);
int32_t ZZAL_SetLoggingFunction(const ZZAL_LogFunction* function);
int32_t ZZAL_SetMutexFunctions(const ZZAL_MutexFunctions* functions);
int32_t ZZAL_SetThreadFunctions(const ZZAL_ThreadFunctions* functions);

// The installed tables, as the engine's own code calls them.
const ZZAL_AllocatorFunctions& ZZAL_Allocator();
const ZZAL_FileSystemFunctions& ZZAL_FileSystem();
const ZZAL_MutexFunctions& ZZAL_Mutexes();
const ZZAL_ThreadFunctions& ZZAL_Threads();

void* ZZAL_Alloc(uint64_t size);
void ZZAL_Free(void* pointer);
// Formats the line and hands it to the log function as text ("%s"), so a
// name inside it is never read as a format.
void ZZAL_Log(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The defaults, also for a host that wants to wrap them.
extern const ZZAL_AllocatorFunctions g_ZZALDefaultAllocator;
extern const ZZAL_FileSystemFunctions g_ZZALDefaultFileSystem;
extern const ZZAL_LogFunction g_ZZALDefaultLog;
extern const ZZAL_MutexFunctions g_ZZALDefaultMutexes;
extern const ZZAL_ThreadFunctions g_ZZALDefaultThreads;
