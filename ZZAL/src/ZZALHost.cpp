/*
 * Keeps the host's function tables in force and routes the engine's memory and log calls through
 * them. Each setter checks its table for missing entries, then Install swaps it in whole or leaves
 * the old one. The tables have no lock, so they must be set before other threads use them.
 */
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALResult.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Copies, so the host's own struct needn't outlive the setter call.
ZZAL_AllocatorFunctions g_allocator = g_ZZALDefaultAllocator;
ZZAL_FileSystemFunctions g_fileSystem = g_ZZALDefaultFileSystem;
ZZAL_LogFunction g_log = g_ZZALDefaultLog;
ZZAL_MutexFunctions g_mutexes = g_ZZALDefaultMutexes;
ZZAL_ThreadFunctions g_threads = g_ZZALDefaultThreads;

// Copies a table in, or the defaults for a null one; refuses a table with a
// missing entry and keeps the one in force.
template <typename Table>
int32_t Install(Table& installed, const Table* given, const Table& defaults, bool complete, const char* what) {
    // Comes before the completeness test, because complete is also false for a null table.
    if (!given) {
        installed = defaults;
        return ZZAL_OK;
    }
    if (!complete) return ZZAL_SetError(ZZAL_NULL_PARAMETER, "Required %s function was not supplied\n", what);
    installed = *given;
    return ZZAL_OK;
}

}  // namespace

int32_t ZZAL_SetAllocatorFunctions(const ZZAL_AllocatorFunctions* f) {
    return Install(g_allocator, f, g_ZZALDefaultAllocator, f && f->alloc && f->alloc_aligned && f->free, "allocator");
}

int32_t ZZAL_SetFileSystemFunctions(const ZZAL_FileSystemFunctions* f) {
    bool complete = f && f->open && f->close && f->read && f->seek && f->tell;
    return Install(g_fileSystem, f, g_ZZALDefaultFileSystem, complete, "filesystem");
}

int32_t ZZAL_SetLoggingFunction(const ZZAL_LogFunction* f) {
    // This table is a single function pointer, so both the pointer to it and the function itself
    // are tested.
    return Install(g_log, f, g_ZZALDefaultLog, f && *f, "logging");
}

int32_t ZZAL_SetMutexFunctions(const ZZAL_MutexFunctions* f) {
    bool complete = f && f->create && f->destroy && f->lock && f->unlock;
    return Install(g_mutexes, f, g_ZZALDefaultMutexes, complete, "mutex");
}

int32_t ZZAL_SetThreadFunctions(const ZZAL_ThreadFunctions* f) {
    bool complete = f && f->create && f->stop_and_join && f->sleep && f->should_stop;
    return Install(g_threads, f, g_ZZALDefaultThreads, complete, "thread");
}

const ZZAL_AllocatorFunctions& ZZAL_Allocator() { return g_allocator; }
const ZZAL_FileSystemFunctions& ZZAL_FileSystem() { return g_fileSystem; }
const ZZAL_MutexFunctions& ZZAL_Mutexes() { return g_mutexes; }
const ZZAL_ThreadFunctions& ZZAL_Threads() { return g_threads; }

void* ZZAL_Alloc(uint64_t size) { return g_allocator.alloc(size); }
// Goes to the allocator in force now: a block taken before a change of tables would reach the new
// table's free.
void ZZAL_Free(void* pointer) { g_allocator.free(pointer); }

void ZZAL_Log(int32_t level, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass over a long line needs its own copy.
    va_copy(again, args);
    int length = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the full length without the ending zero: 1023 characters still fit, 1024
    // take the long path.
    if (length >= static_cast<int>(sizeof line)) {
        // Long lines (a path inside a message) are kept whole.
        char* longLine = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
        if (longLine) {
            vsnprintf(longLine, static_cast<size_t>(length) + 1, format, again);
            g_log(level, "%s", longLine);
            free(longLine);
            va_end(again);
            return;
        }
    }
    // Also reached when malloc fails; the line is then logged cut to 1023 characters.
    va_end(again);
    // A negative length means that formatting failed, and nothing is logged.
    if (length >= 0) g_log(level, "%s", line);
}
