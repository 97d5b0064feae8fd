#pragma once
// How the foundation (memory manager, job manager, encodings) and the
// subsystems report errors without depending on the runtime's reporter:
// through one hook that the script runtime installs when the process starts.
// Until then, and whenever the hook is cleared, the text goes to the runner
// console.
#include <cstdarg>

// Receives the whole formatted text of one report.
using ErrorHookFunction = void (*)(const char* text);

// Installs the routine every later report goes to; null restores the console.
void ErrorHook_Install(ErrorHookFunction hook);
// The routine reports go to now (the console default when none is installed).
ErrorHookFunction ErrorHook_Installed();

// Formats into 1,024 bytes (like the runtime's own report) and hands the text on.
void ErrorHook_Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Hands a ready text on unformatted.
void ErrorHook_ReportText(const char* text);
