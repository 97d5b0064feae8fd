#include "Platform/MainThread.h"

#include "Files/Base/Console.h"

#include <cstdint>

static constexpr uint32_t kMainThreadMarker = 0x1337C0DE;
static thread_local uint32_t t_threadMarker = 0;

void MarkMainThread() { t_threadMarker = kMainThreadMarker; }

bool IsMainThread() { return t_threadMarker == kMainThreadMarker; }

void CheckMainThread(const char* where) {
    if (!IsMainThread())
        g_RunnerConsole->Output("THREAD SAFETY ERROR, this code can only be executed on the main thread:\n%s\n", where ? where : "");
}
