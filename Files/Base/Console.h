#pragma once
// Log sinks: every log line goes through a console's Output.
#include <cstdint>

class tagIConsole {
public:
    constexpr tagIConsole() = default;
    virtual ~tagIConsole() = default;
    virtual bool IsConsole() { return true; }
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

class DummyConsole : public tagIConsole {
public:
    constexpr DummyConsole() = default;
    void Output(const char*, ...) override __attribute__((format(printf, 2, 3))) {}
};

// Formats a line into 4,096 bytes and hands it to the debugger sink, the log
// callback, the -debugoutput file (when the file selector is set) and stdout.
class TConsole : public tagIConsole {
public:
    constexpr explicit TConsole(bool fileSelector = true) : m_fileSelector(fileSelector) {}
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

private:
    bool m_fileSelector;
};

// Appends every line to a growing text in memory (error texts are built so).
class TErrStreamConsole : public tagIConsole {
public:
    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    const char* GetText() const { return m_text ? m_text : ""; }
    uint32_t GetCapacity() const { return m_capacity; }

private:
    uint32_t m_capacity;
    uint32_t m_length;
    char* m_text;
};

// The runner console prints every log line; the trace console prints the
// start-up trace only once -debugoutput has switched it on.
extern tagIConsole* g_RunnerConsole;
extern tagIConsole* g_TraceConsole;

// Settings every TConsole reads: the -debugoutput file (null when none) and
// whether the trace console prints.
extern char* g_DebugOutputFile;
void Console_EnableTrace(bool enable);

// Receivers of every formatted console line, installed from above (null when
// none): the remote debugger's sender while a client is connected, and the
// debug overlay's log.
extern void (*DebuggerLogSink)(const char* text);
extern void (*LogCallback)(const char* text);

