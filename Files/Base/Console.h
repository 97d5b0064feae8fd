#pragma once
// Log sinks: every log line goes through a console's Output.

class tagIConsole {
public:
    virtual ~tagIConsole() = default;
    virtual bool IsConsole() { return true; }
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

class DummyConsole : public tagIConsole {
public:
    void Output(const char*, ...) override __attribute__((format(printf, 2, 3))) {}
};

class TConsole : public tagIConsole {
public:
    explicit TConsole(bool fileSelector = true) : m_fileSelector(fileSelector) {}
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

private:
    bool m_fileSelector;
};

// The runner console prints every log line; the trace console prints the
// start-up trace only when -debugoutput was given.
extern tagIConsole* g_RunnerConsole;
extern tagIConsole* g_TraceConsole;
