/*
 * Walks the text once, recording each line as a start and count into the caller's text, without
 * copying. Counting goes on after the array is full, so the total can exceed the lines written.
 */
#include "Linux/DialogLines.h"
#include <cstring>

int Dialog_BreakLines(const char* text, int perLine, DialogLine* lines, int maxLines) {
    if (perLine < 1) perLine = 1;
    const int length = static_cast<int>(std::strlen(text));
    int start = 0;
    int total = 0;
    while (start < length) {
        int count = 0;
        bool atBreak = false;
        while (count < perLine && start + count < length) {
            const char c = text[start + count];
            if (c == '\n' || c == '\r') {
                atBreak = true;
                break;
            }
            ++count;
        }
        // With perLine 5, "ab cdef" is first cut to "ab " and then "cdef". A full line without a
        // break character stays cut at perLine.
        if (!atBreak && count == perLine && start + count < length) {
            for (int i = count - 1; i >= 0; --i) {
                const char c = text[start + i];
                if (c == ' ' || c == ',' || c == '.') {
                    count = i + 1;
                    break;
                }
            }
        }
        if (total < maxLines) lines[total] = {start, count};
        ++total;
        start += count;
        if (atBreak) {
            while (start < length && (text[start] == '\n' || text[start] == '\r')) ++start;
        }
    }
    return total;
}
