// The overlay's log capture and the console line's tokenizer.
#include "Files/Debug/DebugLog.h"
#include "Platform/Mutex.h"

#include <cctype>

namespace {

Mutex& LogMutex() {
    // Made on first use: threads may print before static construction ends.
    static Mutex mutex("DebugLog");
    return mutex;
}

std::string& Log() {
    static std::string log;
    return log;
}

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

}  // namespace

void DebugLog_Trim(std::string& log, size_t limit) {
    const size_t n = log.size();
    if (n <= limit) return;
    // More than this many bytes must go, so that fewer than the limit remain. With a limit of 10
    // and 15 bytes held, beyond is 5: a line end finishing at 5 is passed over, one finishing at 6
    // leaves 9.
    const size_t beyond = n - limit;
    for (size_t i = 0; i < n; ++i) {
        if (!IsLineEnd(log[i])) continue;
        size_t end = i + 1;
        if (end < n && IsLineEnd(log[end]) && log[end] != log[i]) ++end;
        if (end > beyond) {
            log.erase(0, end);
            return;
        }
        i = end - 1;
    }
}

void DebugLog_Append(const char* text) {
    if (text == nullptr) return;
    LogMutex().Lock();
    Log() += text;
    DebugLog_Trim(Log(), DEBUG_LOG_LIMIT);
    LogMutex().Unlock();
}

void DebugLog_Lock() { LogMutex().Lock(); }
void DebugLog_Unlock() { LogMutex().Unlock(); }
std::string& DebugLog_Text() { return Log(); }

// The words point into the caller's buffer, so they last only as long as it does. A quote left
// open takes the rest of the line into its word.
std::vector<char*> DebugConsole_Tokenize(char* line) {
    std::vector<char*> words;
    char* p = line;
    while (*p != '\0') {
        while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (*p == '\0') break;
        words.push_back(p);
        bool quoted = false;
        while (*p != '\0' && (quoted || !std::isspace(static_cast<unsigned char>(*p)))) {
            if (*p == '"') quoted = !quoted;
            ++p;
        }
        // The last word already ends at the line's own zero, which must not be stepped over.
        if (*p != '\0') *p++ = '\0';
    }
    return words;
}
