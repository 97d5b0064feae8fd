#include "ZZAL/src/ZZALResult.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include <cstdarg>
#include <cstdio>

namespace {
// Written by entry points only, which all run on the main thread.
char g_lastErrorText[1024];
}  // namespace

const char* ZZAL_GetLastError() { return g_lastErrorText; }

int32_t ZZAL_SetError(int32_t code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(g_lastErrorText, sizeof g_lastErrorText, format, args);
    va_end(args);
    return code;
}

namespace {

// Apart from the check itself, which runs after every core call.
[[gnu::cold, gnu::noinline]] bool LogCoreError(int32_t error, const char* step, const char* file, const char* function,
                                               int line) {
    ZZAL_Log(ZZAL_LOG_ERROR, "OpenAL Error: %d (%s)\n    After: %s\n    In file: %s\n    In function: %s\n    On line: %d\n",
             error, zzalGetErrorString(error), step, file, function, line);
    return true;
}

}  // namespace

bool ZZAL_CheckCoreError(const char* step, const char* file, const char* function, int line) {
    int32_t error = zzalGetError();
    return error != 0 && LogCoreError(error, step, file, function, line);
}
