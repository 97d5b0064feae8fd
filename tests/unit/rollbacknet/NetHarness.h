#pragma once
// What the networked session tests share: a deterministic walker game whose
// state is big enough to travel in several slices, the relay written in
// Python for the tests (started as a child process, stopped by closing its
// standard input), and a private network namespace with only loopback.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "multiplayer/lib/Session.h"
#include "multiplayer/lib/Sync.h"

// One walker per player, each moved by its player's input byte and a
// seeded generator; a trail of 2500 bytes rewritten each frame makes the
// state span three slices.
class NetWalker : public SessionListener {
public:
    struct State {
        int32_t frame = 0;
        int32_t x[4] = {}, y[4] = {};
        uint32_t seed = 0x2545F491u;
        uint8_t trail[2500] = {};
    };

    NetWalker(RollbackSession* session, int players) : session(session), players(players) {}

    bool SaveState(uint8_t** out, int32_t* size, uint8_t** aux, int32_t* auxSize) override {
        *out = new uint8_t[sizeof(State)];
        memcpy(*out, &state, sizeof(State));
        *size = sizeof(State);
        *aux = nullptr;
        *auxSize = 0;
        return true;
    }
    // "Compression" that keeps the bytes, so the state travels at full size.
    bool CompressState(const uint8_t* data, int32_t size, uint8_t** out, int32_t* outSize) override {
        *out = AllocBuffer(size);
        memcpy(*out, data, static_cast<size_t>(size));
        *outSize = size;
        return true;
    }
    bool LoadState(const uint8_t* in, int32_t size, const uint8_t*, int32_t) override {
        if (size != static_cast<int32_t>(sizeof(State))) return false;
        memcpy(&state, in, sizeof(State));
        ++loads;
        // Before any frame ran, a load can only be a state received whole.
        if (after.empty()) ++loadsBeforeRunning;
        return true;
    }
    bool DecompressState(const uint8_t* data, int32_t size, uint8_t** out, int32_t* outSize) override {
        return CompressState(data, size, out, outSize);
    }
    void LogState(const char*, const uint8_t*, int32_t) override {}
    void CompareStates(const uint8_t*, int32_t, const uint8_t*, int32_t) override {}
    uint8_t* AllocBuffer(int32_t size) override { return new uint8_t[size > 0 ? size : 1]; }
    void FreeBuffer(uint8_t* buffer) override { delete[] buffer; }
    bool RunFrame() override {
        uint8_t inputs[30] = {};
        int32_t flags = 0;
        int32_t r = session->ReadSyncedInputs(inputs, sizeof inputs, &flags);
        if (r != kOk) return false;
        // As a game's step asks for it: a frame every machine has confirmed
        // before the next generation starts (a failed ask reruns the frame).
        if (state.frame == syncFrame && !synced && session->SyncOnFrame(true) == kOk) synced = true;
        for (int p = 0; p < players; ++p) Step(p, (flags & (1 << p)) ? 0 : inputs[p]);
        ++state.frame;
        // The state after each frame, as last computed (a rerun replaces it).
        after[state.frame - 1] = Rollback_Checksum(reinterpret_cast<const uint8_t*>(&state), sizeof state);
        session->EndOfFrame();
        return true;
    }
    bool OnSessionEvent(const SessionEvent& event) override {
        events.push_back(event);
        return true;
    }
    bool IsReadyToStart() override { return true; }

    void Step(int p, uint8_t input) {
        state.seed = state.seed * 1103515245u + 12345u;
        state.x[p] += (input & 1) - ((input >> 1) & 1) + static_cast<int32_t>((state.seed >> 16) % 3) - 1;
        state.y[p] += (input >> 2) & 3;
        for (int i = 0; i < 8; ++i)
            state.trail[(static_cast<size_t>(state.frame) * 8 + static_cast<size_t>(i) + static_cast<size_t>(p) * 613) %
                        sizeof state.trail] ^= static_cast<uint8_t>(state.seed >> (i * 3));
    }

    int Count(int32_t code) const {
        int n = 0;
        for (const SessionEvent& e : events) n += e.code == code;
        return n;
    }

    RollbackSession* session;
    int players;
    State state;
    int loads = 0;
    int loadsBeforeRunning = 0;
    int syncFrame = -1;
    bool synced = false;
    std::map<int32_t, uint32_t> after;
    std::vector<SessionEvent> events;
};

// The player's input at a frame: a fixed pseudo-random byte, so every
// machine knows what every player pressed only by receiving it.
inline uint8_t NetHarness_Input(int player, int frame) {
    uint32_t h = static_cast<uint32_t>(frame) * 2654435761u ^ static_cast<uint32_t>(player + 1) * 40503u;
    h ^= h >> 13;
    return static_cast<uint8_t>((h * 0x5bd1e995u) >> 24) & 0x0F;
}

class RelayProcess {
public:
    explicit RelayProcess(const std::string& options) {
        static int serial = 0;
        std::string base = "/tmp/qx-relay-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
        _portFile = base + ".port";
        _reportFile = base + ".report";
        unlink(_portFile.c_str());
        std::string cmd = "python3 " QX_SOURCE_DIR "/tests/unit/rollbacknet/relay.py --port-file " + _portFile +
                          " --report " + _reportFile + " " + options;
        _pipe = popen(cmd.c_str(), "w");
        for (int i = 0; i < 500 && port == 0; ++i) {
            std::ifstream in(_portFile);
            if (!(in >> port)) {
                port = 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    ~RelayProcess() { Stop(); }
    // Stops the relay and reads its report lines.
    std::vector<std::string> Stop() {
        if (_pipe != nullptr) {
            pclose(_pipe);
            _pipe = nullptr;
            std::ifstream in(_reportFile);
            std::string line;
            while (std::getline(in, line)) _report.push_back(line);
            unlink(_portFile.c_str());
            unlink(_reportFile.c_str());
        }
        return _report;
    }
    // Frame -> checksum, per slot, from the report.
    std::map<int, std::map<uint32_t, uint32_t>> Checksums() {
        std::map<int, std::map<uint32_t, uint32_t>> out;
        for (const std::string& line : Stop()) {
            std::istringstream s(line);
            std::string word;
            int slot = 0;
            uint32_t frame = 0, sum = 0;
            if (s >> word && word == "checksum" && s >> slot >> frame >> sum) out[slot][frame] = sum;
        }
        return out;
    }
    uint16_t port = 0;

private:
    FILE* _pipe = nullptr;
    std::string _portFile, _reportFile;
    std::vector<std::string> _report;
};

// Runs the current test again in a new user and network namespace with only
// loopback up, where binding the any-address reaches nothing outside. True
// when this process is already inside one (or none can be made: then the
// test runs here, on loopback, and says so).
inline bool NetHarness_InPrivateNetwork(const char* testName, int* childStatus) {
    if (getenv("QX_ROLLBACKNET_INSIDE") != nullptr) return true;
    if (system("unshare -rn sh -c 'ip link set lo up' >/dev/null 2>&1") != 0) {
        fprintf(stderr, "no network namespace here: running on the host's loopback\n");
        return true;
    }
    char self[4096] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return true;
    std::string cmd = std::string("QX_ROLLBACKNET_INSIDE=1 unshare -rn sh -c 'ip link set lo up && exec \"") + self +
                      "\" --gtest_filter=" + testName + "'";
    *childStatus = system(cmd.c_str());
    return false;
}
