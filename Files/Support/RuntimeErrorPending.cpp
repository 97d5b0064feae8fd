// Prints the report on the runner console; the real report also raises it.
#include "Files/Support/RuntimeErrorPending.h"
#include "Files/Base/Console.h"
#include <cstdarg>
#include <cstdio>

void RuntimeError_Report(const char* format, ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_RunnerConsole->Output("%s", text);
}
