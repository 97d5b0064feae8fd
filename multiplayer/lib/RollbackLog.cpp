// The session library's log, consistency check, clock and small parsers.
#include "multiplayer/lib/RollbackLog.h"

#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <regex>

namespace {

// The environment is consulted once and the answer kept, so changing the variables later has no
// effect. A null file means that lines go to stdout.
struct LogState {
    bool checked = false;
    bool enabled = false;
    bool toFile = false;
    FILE* file = nullptr;
    uint32_t start = 0;
};
LogState s_log;

bool LogSwitchedOn() {
    if (!s_log.checked) {
        s_log.checked = true;
        s_log.enabled = Rollback_EnvFlag("ggpo_log");
        if (s_log.enabled) {
            s_log.toFile = Rollback_EnvFlag("ggpo_log_file");
            // Log times count from the first time the log is consulted, not from process start.
            s_log.start = Rollback_Millis();
        }
    }
    return s_log.enabled;
}

void WriteLog(const char* format, va_list args) {
    if (!LogSwitchedOn()) return;
    // The file is opened at the first line written. If that fails, the line goes to stdout and the
    // next one tries again.
    if (s_log.toFile && s_log.file == nullptr) {
        char name[64];
        snprintf(name, sizeof name, "log-%d.log", static_cast<int>(getpid()));
        s_log.file = fopen(name, "w");
    }
    FILE* out = s_log.file != nullptr ? s_log.file : stdout;
    uint32_t elapsed = Rollback_Millis() - s_log.start;
    // 12345 ms prints as "12.345 : ".
    fprintf(out, "%d.%03d : ", static_cast<int>(elapsed / 1000), static_cast<int>(elapsed % 1000));
    vfprintf(out, format, args);
    // Flushing each line matters because Rollback_AssertFail ends with _exit, which does not flush
    // stdio buffers.
    fflush(out);
}

// Paths as the library's own, from the tree's root down.
const char* LibraryPath(const char* file) {
    // Cuts at the first match, so "/src/multiplayer/lib/A.cpp" becomes "multiplayer/lib/A.cpp"; a
    // path without it is returned whole.
    const char* at = strstr(file, "multiplayer/");
    return at != nullptr ? at : file;
}

}  // namespace

bool Rollback_LogEnabled() { return LogSwitchedOn(); }

void Rollback_Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteLog(format, args);
    va_end(args);
}

void Rollback_AssertFail(const char* condition, const char* file, int line) {
    char text[1024];
    snprintf(text, sizeof text, "Assertion: %s @ %s:%d (pid:%d)", condition, LibraryPath(file), line,
             static_cast<int>(getpid()));
    Rollback_Log("%s\n\n\n\n", text);
    fprintf(stderr, "%s\n", text);
    fflush(stderr);
    fflush(stdout);
    // Static destructors and atexit handlers do not run, so nothing else touches the broken state.
    _exit(kRollbackAssertExitStatus);
}

uint32_t Rollback_Millis() {
    static bool started = false;
    static timespec base;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (!started) {
        started = true;
        base = now;
    }
    // The nanosecond part may be negative: from 10.9 s to 12.1 s gives 2000 - 800 = 1200. The
    // 32-bit result wraps after about 49.7 days, which unsigned subtraction of two readings
    // tolerates.
    int64_t ms = (static_cast<int64_t>(now.tv_sec) - base.tv_sec) * 1000 + (now.tv_nsec - base.tv_nsec) / 1000000;
    return static_cast<uint32_t>(ms);
}

int Rollback_EnvInt(const char* name) {
    const char* value = getenv(name);
    // Text that is not a number also gives 0, so callers cannot tell it from an absent variable.
    return value != nullptr ? atoi(value) : 0;
}

bool Rollback_EnvFlag(const char* name) {
    const char* value = getenv(name);
    return value != nullptr && strcasecmp(value, "true") == 0;
}

bool Rollback_ParseAddress(const std::string& text, uint32_t* address) {
    // The second alternative takes any non-empty single line, so judging the host is left to
    // getaddrinfo.
    static const std::regex pattern(R"(^(\d{1,3}(?:\.\d{1,3}){3}|.+)$)", std::regex::ECMAScript);
    std::smatch match;
    if (!std::regex_match(text, match, pattern)) {
        Rollback_Log("Error parsing address: %s\n", text.c_str());
        return false;
    }
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid. The first
    // result is used, and address is written only on success.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    std::string host = match[1].str();
    int code = getaddrinfo(host.c_str(), nullptr, &hints, &result);
    if (code != 0 || result == nullptr) {
        Rollback_Log("Failed getting address info for: %s. Error code: %d\n", host.c_str(), code);
        return false;
    }
    *address = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(result);
    Rollback_Log("ParseAddress r - addr: %d, port: %d\n", static_cast<int32_t>(*address), -1);
    return true;
}

UserToken Rollback_CheckUserToken(const std::string& text) {
    UserToken token{};
    static const std::regex pattern("^[A-Fa-f0-9-]{36}$", std::regex::ECMAScript);
    if (!std::regex_match(text, pattern)) {
        // The token is a secret: neither message repeats it.
        printf("User token should be a valid UUID string. Uuid contains wrong symbols or has invalid length: \n");
        return token;
    }
    int count = 0;
    int high = -1;
    for (char c : text) {
        if (c == '-') continue;
        // Setting bit 0x20 lowers the letter case, so 'F' and 'f' both give 15. The pattern has
        // already excluded other characters.
        int nibble = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        if (high < 0) {
            high = nibble;
            continue;
        }
        // 36 digits without a hyphen would make 18 pairs; the bound protects the array while count
        // goes on, so the check below rejects the text.
        if (count < 16) token.bytes[count] = static_cast<uint8_t>(high << 4 | nibble);
        ++count;
        high = -1;
    }
    if (count != 16) {
        printf("User token should be a valid UUID string. Wrong format: \n");
        memset(token.bytes, 0, sizeof token.bytes);
        return token;
    }
    token.valid = true;
    return token;
}

// A sink that returns false does not stop the others. Poll must not add to this list, since
// growing the vector invalidates the loop.
bool PollSinkList::PollAll() {
    bool anyFalse = false;
    for (IPollSink* sink : _sinks)
        if (sink != nullptr && !sink->Poll()) anyFalse = true;
    return anyFalse;
}
