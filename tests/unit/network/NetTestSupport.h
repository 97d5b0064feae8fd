#pragma once
// The network tests' process set-up and helpers. The program moves itself
// into a network namespace of its own (only the loopback interface, up)
// before the first test, so its servers, which listen on every address,
// are reachable from nowhere else, and the peers it starts share it.
//
// Events are taken off the request list as the async pass would deliver
// them, with their async_load maps as text and the bytes of any buffer.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Files/Code/RValue.h"
#include "tests/support/CaptureConsole.h"
#include "tests/unit/values/ValuesTestSupport.h"

struct NetEvent {
    int kind = 0;
    std::map<std::string, std::string> values;
    std::string bufferBytes;  // the bytes of the "buffer" entry, if any
    std::map<std::string, std::string> headers;  // the "response_headers" map, if any
    bool Has(const std::string& key) const { return values.count(key) != 0; }
    std::string operator[](const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? "<none>" : it->second;
    }
};

// A peer program (Python) started with its standard output read line by line.
class Peer {
public:
    explicit Peer(std::vector<std::string> argv);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    // The next line the peer printed (without its line feed); empty after
    // 30 s or at its end.
    std::string ReadLine(int timeoutMs = 30000);
    // Waits for the peer to end (killing it after 30 s); its exit status.
    int Wait();

private:
    int m_pid = -1;
    int m_out = -1;
    std::string m_pending;
};

// The path of a peer script beside these tests.
std::string PeerScript(const char* name);
// A free TCP (or UDP) port on the loopback interface.
int32_t FreePort(bool udp = false);

class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    RValue Str(const char* text);
    RValue Call(const char* name, std::vector<RValue> args);
    double CallReal(const char* name, std::vector<RValue> args);
    std::string CallText(const char* name, std::vector<RValue> args);
    // A fixed buffer holding the bytes, as a buffer handle.
    RValue BufferOf(const std::string& bytes);
    // Runs network steps and async passes (at most 300, 10 ms apart) until
    // `count` events have arrived; every event that arrived.
    std::vector<NetEvent> Pump(size_t count, int frames = 300);
    // One step and pass; the events it delivered.
    std::vector<NetEvent> PumpOnce();
    std::string TakeLog();

    ErrorCapture errors;
    std::vector<NetEvent> pending;

private:
    std::string m_log;
    std::optional<RunnerConsoleCapture> m_console;
    std::vector<RValue> m_owned;
};

inline RValue Num(double value) {
    RValue v;
    RValue_InitReal(&v, value);
    return v;
}
