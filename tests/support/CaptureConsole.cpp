/*
 * Formats each message into a fixed buffer, which cuts it at 4095 characters, before appending it.
 */
#include "tests/support/CaptureConsole.h"

#include <cstdarg>
#include <cstdio>

void CaptureConsole::Output(const char* format, ...) {
    if (m_sink == nullptr) return;
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    *m_sink += text;
}
