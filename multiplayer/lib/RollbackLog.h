#pragma once
// The services every part of the session library leans on: its log (silent
// unless the environment switches it on), the consistency check that ends
// the process when an internal condition fails, a millisecond clock,
// environment lookups, the host-address parser and the user-token check.
// The library includes nothing of the runner.
#include <cstdint>
#include <string>
#include <vector>

// printf-style; writes nothing unless `ggpo_log` is "true" (any case). With
// `ggpo_log_file` also set, lines go to log-<pid>.log, else to stdout.
void Rollback_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Whether the log writes anything: text built only for it (addresses,
// input descriptions) is skipped when it does not.
bool Rollback_LogEnabled();

// Writes "Assertion: <text> @ <file>:<line> (pid:<pid>)" to the log and to
// stderr, then ends the process with a failure status: the library's state
// is no longer trustworthy, and a supervisor must see that it failed.
[[noreturn]] void Rollback_AssertFail(const char* condition, const char* file, int line);
constexpr int kRollbackAssertExitStatus = 70;

#define ROLLBACK_ASSERT(cond) \
    do { \
        if (!(cond)) Rollback_AssertFail(#cond, __FILE__, __LINE__); \
    } while (0)

// Milliseconds since the first call (0 on the first call), monotonic.
uint32_t Rollback_Millis();

// The variable read as a decimal integer; 0 when absent.
int Rollback_EnvInt(const char* name);
// True when the variable exists and equals "true" ignoring case.
bool Rollback_EnvFlag(const char* name);

// Resolves a dotted IPv4 text or a host name to an IPv4 address in network
// byte order.
bool Rollback_ParseAddress(const std::string& text, uint32_t* address);

struct UserToken {
    uint8_t bytes[16];
    bool valid;
};
// A 36-character UUID text into its 16 bytes.
UserToken Rollback_CheckUserToken(const std::string& text);

// Objects polled once per frame, in the order they were added.
class IPollSink {
public:
    virtual ~IPollSink() = default;
    virtual bool Poll() = 0;
};
class PollSinkList {
public:
    void Add(IPollSink* sink) { _sinks.push_back(sink); }
    // True when any sink returned false.
    bool PollAll();

private:
    std::vector<IPollSink*> _sinks;
};
