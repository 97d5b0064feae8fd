#include "Files/Base/Console.h"
#include "Platform/MemoryManager.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

constinit char* g_DebugOutputFile = nullptr;
void (*DebuggerLogSink)(const char* text) = nullptr;
void (*LogCallback)(const char* text) = nullptr;

// Copies text to a stream, turning each "\r\n" and "\n\r" pair into "\n".
static void WriteCollapsed(const char* text, FILE* stream) {
    const char* run = text;
    const char* p = text;
    while (*p) {
        if ((p[0] == '\r' && p[1] == '\n') || (p[0] == '\n' && p[1] == '\r')) {
            fwrite(run, 1, p - run, stream);
            fputc('\n', stream);
            p += 2;
            run = p;
        } else {
            ++p;
        }
    }
    fwrite(run, 1, p - run, stream);
    fflush(stream);
}

void TConsole::Output(const char* format, ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);

    if (DebuggerLogSink) DebuggerLogSink(text);
    if (LogCallback) LogCallback(text);
    // A console with the selector clear would write the -output file; none of
    // this runner's consoles has it clear, so that file is never written.
    if (m_fileSelector && g_DebugOutputFile && *g_DebugOutputFile) {
        if (FILE* file = fopen(g_DebugOutputFile, "a+")) {
            fputs(text, file);
            fclose(file);
        }
    }
    WriteCollapsed(text, stdout);
}

// One formatting buffer for every error-text console: error texts are
// composed on the main thread only.
static char s_errStreamBuffer[16384];

TErrStreamConsole::TErrStreamConsole() : m_capacity(102400), m_length(0) {
    m_text = static_cast<char*>(MemoryManager::Alloc(m_capacity, __FILE__, __LINE__, true));
    if (!m_text) m_capacity = 0;
}

TErrStreamConsole::~TErrStreamConsole() { MemoryManager::Free(m_text); }

void TErrStreamConsole::Output(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(s_errStreamBuffer, sizeof s_errStreamBuffer, format, args);
    va_end(args);

    uint32_t added = static_cast<uint32_t>(strlen(s_errStreamBuffer));
    if (m_length + added + 2 >= m_capacity) {
        uint32_t capacity = m_capacity + added + 1024;
        char* grown = static_cast<char*>(MemoryManager::ReAlloc(m_text, capacity, __FILE__, __LINE__));
        if (!grown) return;
        m_text = grown;
        m_capacity = capacity;
    }
    memcpy(m_text + m_length, s_errStreamBuffer, added + 1);
    m_length += added;
}

// Constant-initialised, so static initialisers of other units may log.
constinit static TConsole s_runnerConsole;
constinit static DummyConsole s_quietTraceConsole;
constinit static TConsole s_printingTraceConsole;
constinit tagIConsole* g_RunnerConsole = &s_runnerConsole;
constinit tagIConsole* g_TraceConsole = &s_quietTraceConsole;

void Console_EnableTrace(bool enable) {
    g_TraceConsole = enable ? static_cast<tagIConsole*>(&s_printingTraceConsole) : &s_quietTraceConsole;
}
