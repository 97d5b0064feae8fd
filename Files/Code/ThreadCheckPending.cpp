/*
 * Tells the main thread by a thread-local marker, so MarkMainThread must run on that thread first;
 * elsewhere CheckMainThread prints an error and returns.
 */
#include "Files/Code/ThreadCheckPending.h"

#include <cstdint>

#include "Files/Base/Console.h"

static thread_local uint32_t t_mainThreadMarker = 0;

void MarkMainThread() { t_mainThreadMarker = 0x1337C0DE; }
bool IsMainThread() { return t_mainThreadMarker == 0x1337C0DE; }

void CheckMainThread(const char* text) {
    if (!IsMainThread())
        g_RunnerConsole->Output("THREAD SAFETY ERROR, this code can only be executed on the main thread:\n%s\n", text);
}
