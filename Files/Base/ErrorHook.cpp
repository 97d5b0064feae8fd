#include "Files/Base/ErrorHook.h"

#include "Files/Base/Console.h"

#include <cstdio>

namespace {

void ReportOnConsole(const char* text) { g_RunnerConsole->Output("%s", text); }

// Constant-initialised, so that a report made while other units are still
// being initialised finds a routine, and an installation made then is kept.
constinit ErrorHookFunction s_hook = ReportOnConsole;

}  // namespace

void ErrorHook_Install(ErrorHookFunction hook) { s_hook = hook != nullptr ? hook : ReportOnConsole; }

ErrorHookFunction ErrorHook_Installed() { return s_hook; }

void ErrorHook_Report(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    s_hook(text);
}

void ErrorHook_ReportText(const char* text) { s_hook(text != nullptr ? text : ""); }
