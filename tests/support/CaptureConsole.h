#pragma once
// A console that appends everything written to it to a string (or drops it
// when given none), so that tests can compare what the runner printed; and
// the runner's console pointed at one for a scope.
#include <string>

#include "Files/Base/Console.h"

class CaptureConsole : public tagIConsole {
public:
    explicit CaptureConsole(std::string* sink) : m_sink(sink) {}
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

private:
    std::string* m_sink;
};

// The runner's console captured from construction to destruction (or to
// Restore), the console before put back either way, so that an assertion
// that ends the test early leaves no later test printing into a dead string.
// What is printed lands in `text`, or in the caller's string when one is
// given; a null string drops it. A fixture whose capture starts and stops at
// set-up and tear-down holds one in a std::optional.
class RunnerConsoleCapture {
public:
    RunnerConsoleCapture() : RunnerConsoleCapture(&text) {}
    explicit RunnerConsoleCapture(std::string* sink) : m_console(sink), m_previous(g_RunnerConsole) {
        g_RunnerConsole = &m_console;
    }
    ~RunnerConsoleCapture() { Restore(); }
    RunnerConsoleCapture(const RunnerConsoleCapture&) = delete;
    RunnerConsoleCapture& operator=(const RunnerConsoleCapture&) = delete;

    // The console before is back from here on.
    void Restore() {
        if (m_active) g_RunnerConsole = m_previous;
        m_active = false;
    }

    // What was printed since the last Take, which empties it.
    std::string Take() {
        std::string taken;
        taken.swap(text);
        return taken;
    }

    // What was printed, when no string of the caller's was given.
    std::string text;

private:
    CaptureConsole m_console;
    tagIConsole* m_previous;
    bool m_active = true;
};
