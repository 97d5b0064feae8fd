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

// The failure text goes to the error hook (the runtime error report once the
// runtime has installed it), which belongs to the main thread; other threads,
// and a failure inside that report, print it on the runner console. Allocation never throws: a report that would raise a script
// exception is printed on the console instead.
void MemoryManager::ReportAllocationFailure(uint64_t size) {
    static thread_local bool reporting = false;
    DumpMemory(nullptr, nullptr, false);
    char text[1024];
    std::snprintf(text, sizeof text, "Memory allocation failed: Attempting to allocate %llu bytes\n",
                  static_cast<unsigned long long>(size));
    if (reporting || !IsMainThread()) {
        g_RunnerConsole->Output("%s", text);
        return;
    }
    reporting = true;
    try {
        ErrorHook_ReportText(text);
    } catch (...) {
        g_RunnerConsole->Output("%s", text);
    }
    reporting = false;
}
