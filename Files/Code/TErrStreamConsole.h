#pragma once
// A console that appends to a text in memory; error and call-stack texts are
// composed in one.
#include <cstdint>

#include "Files/Base/Console.h"

class TErrStreamConsole : public tagIConsole {
public:
    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;

    // Formats into a 16384-byte buffer (longer results are cut) and appends.
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    const char* Text() const { return m_text ? m_text : ""; }
    uint32_t Capacity() const { return m_capacity; }

private:
    uint32_t m_capacity;
    char* m_text;
};
