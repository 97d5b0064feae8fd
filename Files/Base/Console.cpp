#include "Files/Base/Console.h"
#include <cstdarg>
#include <cstdio>

void TConsole::Output(const char* format, ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    fputs(text, stdout);
    fflush(stdout);
}

static TConsole s_runnerConsole;
static DummyConsole s_traceConsole;
tagIConsole* g_RunnerConsole = &s_runnerConsole;
tagIConsole* g_TraceConsole = &s_traceConsole;
