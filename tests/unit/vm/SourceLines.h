#pragma once
// A line table and a source text given to a code unit for a test that
// reads the lines an error report names.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Files/Code/Code_Unit.h"
#include "Files/Code/VMBuffer.h"
#include "tests/support/AssembleCode.h"

// While it lives, the instruction at each byte position given starts a
// line of its own, "L1", "L2" ... (lines 2, 3 ... of the text), and the code
// before the first is "L0" (line 1); the unit's own table and text come back
// after.
class SourceLines {
public:
    SourceLines(CCode* code, const std::vector<int32_t>& starts)
        : m_code(code), m_savedLines(code->lineBuffer), m_savedSource(code->source) {
        m_pairs = {0, 0};
        m_source = "L0\n";
        for (int32_t start : starts) {
            m_pairs.push_back(static_cast<uint32_t>(start));
            m_pairs.push_back(static_cast<uint32_t>(m_source.size()));
            m_source += "L" + std::to_string(m_pairs.size() / 2 - 1) + "\n";
        }
        m_lines = std::make_unique<VMBuffer>(m_pairs.data(), static_cast<int32_t>(4 * m_pairs.size()), 0, 0, false);
        code->lineBuffer = m_lines.get();
        code->source = m_source.c_str();
    }
    ~SourceLines() {
        m_code->lineBuffer = m_savedLines;
        m_code->source = m_savedSource;
    }
    SourceLines(const SourceLines&) = delete;
    SourceLines& operator=(const SourceLines&) = delete;

private:
    CCode* m_code;
    VMBuffer* m_savedLines;
    const char* m_savedSource;
    std::vector<uint32_t> m_pairs;
    std::string m_source;
    std::unique_ptr<VMBuffer> m_lines;
};

// The byte position of the last instruction of the buffer's code whose
// word is that of `instruction` (one word, no reference); -1 for none.
inline int32_t LastPositionOf(const VMBuffer* buffer, const std::string& instruction) {
    const uint32_t word = AssembleCode(instruction).words.at(0);
    int32_t found = -1;
    for (int32_t pos = 0; pos + 4 <= buffer->size; pos += 4) {
        if (buffer->words[pos / 4] == word) found = pos;
    }
    return found;
}
