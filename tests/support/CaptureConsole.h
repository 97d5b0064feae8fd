#pragma once
// A console that appends everything written to it to a string (or drops it
// when given none), so that tests can compare what the runner printed.
#include <string>

#include "Files/Base/Console.h"

class CaptureConsole : public tagIConsole {
public:
    explicit CaptureConsole(std::string* sink) : m_sink(sink) {}
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

private:
    std::string* m_sink;
};
