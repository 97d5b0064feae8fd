// The memory report and the allocation failure report.
#include "Files/Base/Console.h"
#include "Files/Base/ErrorHook.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryFigures.h"
#include "Platform/MemoryManager.h"
#include <cstdio>

namespace {

void PrintFigure(const char* format, int64_t value) {
    float megabytes = static_cast<float>(value) / 1024.0f / 1024.0f;
    g_RunnerConsole->Output(format, static_cast<long long>(value), static_cast<unsigned long long>(value),
                            static_cast<double>(megabytes));
}

}  // namespace

void MemoryManager::DumpMemory(MemoryReportCallback callback, void* context, bool quiet) {
    // The figures read every pool's count under that pool's lock, so no lock
    // of the manager is held here (a pool making a page holds its own lock
    // and then takes the block lock).
    int64_t used = 0, free = 0, peak = 0;
    Debug_GetMemoryFigures(&used, &free, &peak);
    if (callback != nullptr) {
        if (used != 0) callback(context, "totalUsed", used);
        if (free != 0) callback(context, "free", free);
        if (peak != 0) callback(context, "peakUsage", peak);
    }
    if (quiet) return;
    if (used != 0) PrintFigure("Total memory used = %lld (0x%08llx) bytes %.2fMB\n", used);
    if (free != 0) PrintFigure("Free memory = %lld (0x%08llx) bytes %.2fMB\n", free);
    if (peak != 0) PrintFigure("Peak memory used = %lld (0x%08llx) bytes %.2fMB\n", peak);
}

uint64_t g_MemoryUnraisedFailure = 0;

uint64_t MemoryManager_TakeUnraisedFailure() {
    uint64_t size = g_MemoryUnraisedFailure;
    g_MemoryUnraisedFailure = 0;
    return size;
}

void MemoryManager_FailureText(uint64_t size, char (&text)[kAllocationFailureTextBytes]) {
    std::snprintf(text, sizeof text, "Memory allocation failed: Attempting to allocate %llu bytes\n",
                  static_cast<unsigned long long>(size));
}

// The failure text goes to the error hook (the runtime error report once the
// runtime has installed it), which belongs to the main thread; other threads,
// and a failure inside that report, print it on the runner console.
// Allocation never throws: a report that would raise a script exception is
// printed on the console instead, and the failure waits for the runtime to
// raise it once the caller is back where an exception may pass.
namespace {
thread_local bool t_reporting = false;
}  // namespace

bool MemoryManager_IsReportingFailure() { return t_reporting; }

void MemoryManager::ReportAllocationFailure(uint64_t size) {
    bool& reporting = t_reporting;
    DumpMemory(nullptr, nullptr, false);
    char text[kAllocationFailureTextBytes];
    MemoryManager_FailureText(size, text);
    if (reporting || !IsMainThread()) {
        g_RunnerConsole->Output("%s", text);
        return;
    }
    reporting = true;
    try {
        ErrorHook_ReportText(text);
    } catch (...) {
        g_RunnerConsole->Output("%s", text);
        g_MemoryUnraisedFailure = size;
    }
    reporting = false;
}
