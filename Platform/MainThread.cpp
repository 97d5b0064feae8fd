#include "Platform/MainThread.h"

#include "Files/Base/Console.h"

constinit thread_local uint32_t t_mainThreadMark = 0;

void MarkMainThread() { t_mainThreadMark = kMainThreadMark; }

void ReportNotMainThread(const char* where) {
    g_RunnerConsole->Output("THREAD SAFETY ERROR, this code can only be executed on the main thread:\n%s\n", where ? where : "");
}
