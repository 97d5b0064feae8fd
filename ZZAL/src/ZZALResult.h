#pragma once
// What every engine entry point returns, the engine-wide last-error text
// that explains a failure, and the levels of the engine's log lines.
#include <atomic>
#include <cstdint>

enum ZZALResult : int32_t {
    ZZAL_OK = 0,
    ZZAL_FAILED = 1,             // the operation failed or the engine's records disagree
    ZZAL_NOT_INITIALISED = 2,    // a part of the engine the call needs does not exist
    ZZAL_NULL_PARAMETER = 3,     // a required pointer or host function is missing
    ZZAL_NOT_ALLOWED = 4,        // not allowed in this state
    ZZAL_NO_SUCH_OBJECT = 5,     // an index or handle names nothing
    ZZAL_NO_SUCH_INSTANCE = 6,   // a sound-instance id names no live voice
    ZZAL_OUT_OF_RANGE = 7,       // a value is out of range or a name is unknown
    ZZAL_NOTHING_TO_REPORT = 8,  // an empty queue; not an error
};

enum ZZALLogLevel : int32_t {
    ZZAL_LOG_ERROR = 2,
    ZZAL_LOG_WARNING = 3,
    ZZAL_LOG_INFO = 4,
    ZZAL_LOG_DETAIL = 5,
};

// The last-error text: empty at start; only a failing entry point changes it.
const char* ZZAL_GetLastError();

// Formats the message into the last-error text (truncated to 1023
// characters) and returns the code unchanged, so a failing entry point can
// `return ZZAL_SetError(ZZAL_NULL_PARAMETER, "...")`.
int32_t ZZAL_SetError(int32_t code, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Reads and clears the core's error code after a core call and logs a
// non-zero one with the step, the function and the line; true when there was
// one. Never changes the caller's result.
bool ZZAL_CheckCoreError(const char* step, const char* file, const char* function, int line);
// The core's pending error code (0: none); read and cleared by zzalGetError.
extern std::atomic<int32_t> g_zzalLastCoreError;
// Nearly every core call leaves no error: the check is a plain read unless
// one is pending.
#define ZZAL_CHECK_CORE(step)                                              \
    (g_zzalLastCoreError.load(std::memory_order_relaxed) != 0 &&           \
     ZZAL_CheckCoreError((step), __FILE__, __func__, __LINE__))
