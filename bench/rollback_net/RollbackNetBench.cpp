// Networked rollback benchmark (not a test). Shapes, 3,600 frames each over
// loopback: 2 peers, 4 peers (each with an endpoint to every other) and a
// host feeding 2 spectators. Per frame every machine hands its input to its
// endpoints, drains its socket and polls, so the library encodes, sends,
// receives, decodes and acknowledges. The plain loop replays exactly the
// datagrams the library sent (same sockets, sizes and order per frame) with
// sendto and recvfrom and nothing else. Then a state of 255,000 bytes, the
// largest the one-byte slice count can describe, goes from one relay
// connection to another in 255 slices with their acknowledgements, beside
// the same slices and acknowledgements sent plainly. Each figure is the best
// of several runs; the ratio is library / plain (targets: 1.5 per frame,
// 1.2 for the state). The last column counts the heap allocations per frame
// after a warm-up of 600 frames, counted around the runtime's operator new
// (target: none).
//
// usage: taskset -c 0,1 build/bench_rollback_net
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "multiplayer/lib/net/Udp.h"
#include "multiplayer/lib/net/UdpProtocol.h"
#include "multiplayer/lib/net/UdpRelayProtocol.h"

// Every allocation of this program passes here and is counted: the link
// wraps the runtime's operator new and new[] (-Wl,--wrap) with these.
static size_t g_rollbackNetBenchAllocations = 0;

// _Znwm and _Znam are the mangled names of operator new(unsigned long) and operator new[](unsigned
// long), so the wrap fits platforms where size_t is unsigned long, such as 64-bit Linux. The
// linker binds the __real_ names to the runtime's own functions.
extern "C" void* __real__Znwm(size_t size);
extern "C" void* __real__Znam(size_t size);
// Only differences of the counter are used, so allocations made before a measurement do not
// matter.
extern "C" void* __wrap__Znwm(size_t size) {
    ++g_rollbackNetBenchAllocations;
    return __real__Znwm(size);
}
extern "C" void* __wrap__Znam(size_t size) {
    ++g_rollbackNetBenchAllocations;
    return __real__Znam(size);
}

namespace {

constexpr int kBenchFrames = 3600;
// Frames 600 to 3,599 are counted, so the allocation column divides by 3,000 while the times
// divide by all 3,600 frames.
constexpr int kBenchWarmupFrames = 600;
constexpr int kBenchRuns = 5;

// One entry of the send log. The sender is kept as a machine index but the receiver as a port in
// host byte order; the plain replay turns that port back into an index, because its own sockets
// are bound to other ports.
struct SentDatagram {
    int frame;
    int from;  // machine index
    uint16_t to;
    int len;
};

// Asks for 8 MiB each way. The FORCE options may exceed the system's limit but need CAP_NET_ADMIN;
// without it the ordinary options apply, which the kernel caps. Room matters most in the plain
// state transfer, which sends its whole burst before reading and never resends.
void RollbackNetBench_BigBuffers(int fd) {
    int size = 8 << 20;
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    if (setsockopt(fd, SOL_SOCKET, SO_SNDBUFFORCE, &size, sizeof size) != 0)
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

// A real socket that also notes what it sends (reserved up front).
class RecordingSocket : public UdpBackend {
public:
    // Both pointers are read at every send, so the log and the frame counter must outlive the
    // socket. RunLibrary declares them before its machines for that reason.
    RecordingSocket(std::vector<SentDatagram>* log, const int* frame, int machine)
        : _real(0), _log(log), _frame(frame), _machine(machine) {
        RollbackNetBench_BigBuffers(_real.Descriptor());
    }
    int SendTo(const uint8_t* data, int len, int flags, const sockaddr_in& dest) override {
        // Logged before the send and whatever its result, stamped with the caller's current frame.
        // This cost counts towards the library's time.
        if (_log != nullptr) _log->push_back({*_frame, _machine, ntohs(dest.sin_port), len});
        return _real.SendTo(data, len, flags, dest);
    }
    int RecvFrom(uint8_t* buffer, sockaddr_in* source, int capacity) override {
        return _real.RecvFrom(buffer, source, capacity);
    }
    uint16_t Port() const { return _real.BoundPort(); }

private:
    UdpSocket _real;
    std::vector<SentDatagram>* _log;
    const int* _frame;
    int _machine;
};

// One machine with its socket and endpoints. The Udp object calls back through a pointer to this
// struct and the endpoints point at udp, so a machine must not move once set up. Endpoints are
// declared after udp and therefore destroyed before it.
struct BenchMachine : Udp::Callbacks {
    Udp udp;
    RecordingSocket* socket = nullptr;
    std::vector<std::unique_ptr<UdpProtocol>> endpoints;
    bool spectator = false;
    uint64_t inputsReceived = 0;

    // The first endpoint that claims the datagram gets it and the search ends, so two endpoints
    // never process the same one. A datagram that none claims is dropped.
    void OnPeerMsg(const sockaddr_in& from, const uint8_t* data, int len) override {
        for (auto& e : endpoints)
            if (e->HandlesMsg(from, data, len)) {
                e->OnMsgReceived(data, len);
                return;
            }
    }
    void OnRelayMsg(const sockaddr_in&, const UdpRelayMsg&, int) override {}
    // Empties the event queue of every endpoint. Events other than inputs are taken out and
    // ignored, so none pile up over the run.
    void Drain() {
        UdpProtocolEvent event;
        for (auto& e : endpoints)
            while (e->GetEvent(&event))
                if (event.type == UdpProtocolEvent::kInput) {
                    ++inputsReceived;
                    // A spectator sends no input of its own, so it acknowledges explicitly, once
                    // per input received.
                    if (spectator) e->SendInputAck();
                }
    }
};

// kPeers joins every machine to every other; kSpectators is a star with machine 0 as host, whose
// spectators know only the host.
enum class Shape { kPeers, kSpectators };

// The log and the ports (host byte order, indexed by machine) are what the plain replay needs;
// libMicros is the time of the whole run, not of one frame.
struct ShapeResult {
    double libMicros;
    size_t allocationsAfterWarmup = 0;
    std::vector<SentDatagram> sent;
    std::vector<uint16_t> ports;
};

// Builds the machines, synchronises them (not timed) and runs the frames.
ShapeResult RollbackNetBench_RunLibrary(Shape shape, int machines) {
    ShapeResult result;
    // The sockets read this variable through a pointer, and the timed loop below reuses it instead
    // of declaring its own. Handshake datagrams are therefore stamped -1.
    int frame = -1;
    std::vector<std::unique_ptr<BenchMachine>> m;
    for (int i = 0; i < machines; ++i) {
        // Held by pointer so that growth of the vector leaves each machine where its callbacks
        // expect it.
        m.push_back(std::make_unique<BenchMachine>());
        m[i]->socket = new RecordingSocket(&result.sent, &frame, i);
        m[i]->udp.InitWith(m[i]->socket, nullptr, m[i].get());
        // Ports are collected for all machines first, since an endpoint needs the port of its
        // partner when it is initialised.
        result.ports.push_back(m[i]->socket->Port());
    }
    uint32_t loop = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < machines; ++i) {
        for (int j = 0; j < machines; ++j) {
            if (i == j) continue;
            bool host = i == 0;
            if (shape == Shape::kSpectators && !host && j != 0) continue;
            // With a host and two spectators, the host's endpoints get queues 1000 (j = 1) and
            // 1001 (j = 2) and each spectator's endpoint gets 0. Among peers the queue is the
            // partner's index.
            int queue = shape == Shape::kSpectators ? (host ? 1000 + j - 1 : 0) : j;
            auto e = std::make_unique<UdpProtocol>();
            e->Init(&m[i]->udp, nullptr, queue, loop, result.ports[j], nullptr, nullptr, 0);
            e->SetStartFrame(0);
            m[i]->endpoints.push_back(std::move(e));
        }
        m[i]->spectator = shape == Shape::kSpectators && i != 0;
    }
    for (auto& x : m)
        for (auto& e : x->endpoints) e->Synchronize();
    // Ends on the first round in which every endpoint is running after its poll. The limit of
    // 2,000 rounds amounts to about 0.2 s of requested sleep.
    for (int round = 0; round < 2000; ++round) {
        bool all = true;
        for (auto& x : m) {
            x->udp.Poll();
            for (auto& e : x->endpoints) {
                e->Poll();
                all = all && e->IsRunning();
            }
            x->Drain();
        }
        if (all) break;
        usleep(100);
    }
    // The handshake entries must go: the replay sends only entries whose frame equals the current
    // one, so a leading -1 would stop it at the first entry for good.
    result.sent.clear();
    // Reserved before the clock starts, as a regrowing log would show up both in the time and in
    // the allocation count. Four peers get room for 3,600 x 4 x 4 x 4 = 230,400 entries.
    result.sent.reserve(static_cast<size_t>(kBenchFrames) * machines * machines * 4);
    int inputSize = shape == Shape::kSpectators ? 2 : 1;
    auto start = std::chrono::steady_clock::now();
    size_t allocationsAtWarmup = 0;
    for (frame = 0; frame < kBenchFrames; ++frame) {
        // Taken before any work of frame 600, so that frame is the first one counted.
        if (frame == kBenchWarmupFrames) allocationsAtWarmup = g_rollbackNetBenchAllocations;
        for (int i = 0; i < machines; ++i) {
            if (m[i]->spectator) continue;
            GameInput in;
            // The inputs change slowly: the first byte every 7 frames, the second every 11.
            // Machine 1 at frame 20 has 20 / 7 + 1 = 3 and 20 / 11 = 1. Peers use only the first
            // byte.
            uint8_t bytes[2] = {static_cast<uint8_t>((frame / 7 + i) & 15), static_cast<uint8_t>(frame / 11)};
            in.Init(bytes, inputSize);
            in.generation = 0;
            in.frame = frame;
            for (auto& e : m[i]->endpoints) e->SendInput(in);
        }
        // Polling starts once all inputs are handed over. Machines go in order, so a later one can
        // already receive what an earlier one sent in this frame.
        for (auto& x : m) {
            x->udp.Poll();
            for (auto& e : x->endpoints) e->Poll();
            x->Drain();
        }
    }
    result.libMicros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    result.allocationsAfterWarmup = g_rollbackNetBenchAllocations - allocationsAtWarmup;
    return result;
}

// The same datagrams, in the same frames, from and to the same number of
// sockets: sendto, then each socket drained with recvfrom.
double RollbackNetBench_RunPlain(const ShapeResult& lib, int machines) {
    std::vector<int> fds;
    std::vector<uint16_t> ports;
    for (int i = 0; i < machines; ++i) {
        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        RollbackNetBench_BigBuffers(fd);
        // Port 0 lets the kernel choose a free port, which getsockname then reads back.
        sockaddr_in a = Udp_Address(htonl(INADDR_LOOPBACK), 0);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        fds.push_back(fd);
        ports.push_back(ntohs(a.sin_port));
    }
    // Maps a port of the library run to its machine index, which also selects the matching socket
    // here.
    auto index = [&](uint16_t port) {
        for (int i = 0; i < machines; ++i)
            if (lib.ports[i] == port) return i;
        return 0;
    };
    // Addresses are resolved before the clock starts, one per log entry and at the same index, so
    // the timed loop does no lookups.
    std::vector<sockaddr_in> dests;
    for (const SentDatagram& d : lib.sent) dests.push_back(Udp_Address(htonl(INADDR_LOOPBACK), ports[index(d.to)]));
    uint8_t buffer[kUdpReceiveBytes] = {};
    auto start = std::chrono::steady_clock::now();
    // Runs on across frames: the log is in frame order, so each frame continues where the last one
    // stopped and every entry is sent once.
    size_t k = 0;
    for (int frame = 0; frame < kBenchFrames; ++frame) {
        for (; k < lib.sent.size() && lib.sent[k].frame == frame; ++k)
            sendto(fds[lib.sent[k].from], buffer, static_cast<size_t>(lib.sent[k].len), 0,
                   reinterpret_cast<const sockaddr*>(&dests[k]), sizeof dests[k]);
        for (int fd : fds) {
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            // The sockets do not block, so an empty queue makes recvfrom return -1 and ends the
            // loop.
            while (recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLen) >= 0) {
            }
        }
    }
    double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    for (int fd : fds) close(fd);
    return micros;
}

// One end of the relay connection. The relay must be set before the first poll, because OnRelayMsg
// uses it unchecked.
struct RelayEnd : Udp::Callbacks {
    Udp udp;
    UdpSocket* socket = nullptr;
    std::unique_ptr<UdpRelayProtocol> relay;
    void OnPeerMsg(const sockaddr_in&, const uint8_t*, int) override {}
    void OnRelayMsg(const sockaddr_in&, const UdpRelayMsg& msg, int len) override { relay->OnRelayMsg(msg, len); }
};

// 255 slices from a to b and the acknowledgements back, until b holds the
// state and a has nothing pending.
double RollbackNetBench_StateLibrary(const std::vector<uint8_t>& state) {
    RelayEnd a, b;
    // Both sockets are bound before either relay is made, since each relay is given the other's
    // port.
    for (RelayEnd* e : {&a, &b}) {
        e->socket = new UdpSocket(0);
        RollbackNetBench_BigBuffers(e->socket->Descriptor());
        e->udp.InitWith(e->socket, nullptr, e);
    }
    uint32_t loop = htonl(INADDR_LOOPBACK);
    a.relay = std::make_unique<UdpRelayProtocol>(&a.udp, 0, loop, b.socket->BoundPort(), 0, false);
    b.relay = std::make_unique<UdpRelayProtocol>(&b.udp, 0, loop, a.socket->BoundPort(), 0, false);
    auto start = std::chrono::steady_clock::now();
    a.relay->SendStateSlices(7, 0, state.data(), static_cast<uint32_t>(state.size()), true);
    RelayEvent event;
    bool got = false;
    // Two conditions must hold: b has reported the state, and a has no slice left unacknowledged.
    // b polls first so that a can pick up the acknowledgements in the same pass. The count bounds
    // the loop if the transfer stalls.
    for (int i = 0; i < 100000 && (!got || a.relay->PendingReliable() != 0); ++i) {
        b.udp.Poll();
        while (b.relay->PopEvent(&event)) got = got || event.type == RelayEvent::kGameState;
        a.udp.Poll();
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

double RollbackNetBench_StatePlain(size_t bytes) {
    int fa = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0), fb = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in aa = Udp_Address(htonl(INADDR_LOOPBACK), 0), ab = aa;
    // The addresses go in by pointer so that getsockname writes the chosen ports back into aa and
    // ab, which the sends below use.
    for (auto [fd, addr] : {std::pair{fa, &aa}, std::pair{fb, &ab}}) {
        RollbackNetBench_BigBuffers(fd);
        bind(fd, reinterpret_cast<sockaddr*>(addr), sizeof *addr);
        socklen_t len = sizeof *addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(addr), &len);
    }
    // Rounds up: 255,000 bytes give 255 slices, 255,001 would give 256.
    size_t slices = (bytes + 999) / 1000;
    std::vector<uint8_t> slice(1031, 0x5A);
    uint8_t buffer[kUdpReceiveBytes];
    auto start = std::chrono::steady_clock::now();
    // The whole burst, 255 x 1,031 = 262,905 bytes, waits in b's receive buffer before the first
    // read.
    for (size_t i = 0; i < slices; ++i)
        sendto(fa, slice.data(), slice.size(), 0, reinterpret_cast<sockaddr*>(&ab), sizeof ab);
    size_t received = 0, acked = 0;
    // Completion is judged by counts alone, so every slice and every 20-byte acknowledgement has
    // to arrive.
    while (received < slices || acked < slices) {
        while (recvfrom(fb, buffer, sizeof buffer, 0, nullptr, nullptr) >= 0) {
            ++received;
            sendto(fb, buffer, 20, 0, reinterpret_cast<sockaddr*>(&aa), sizeof aa);
        }
        while (recvfrom(fa, buffer, sizeof buffer, 0, nullptr, nullptr) >= 0) ++acked;
    }
    double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    close(fa);
    close(fb);
    return micros;
}

}  // namespace

int main() {
    printf("%-34s %12s %12s %8s %10s %10s\n", "shape (3600 frames)", "lib us/frame", "plain us/fr", "ratio", "datagrams",
           "allocs/fr");
    struct Row {
        const char* name;
        Shape shape;
        int machines;
    };
    const Row rows[] = {{"2 peers", Shape::kPeers, 2}, {"4 peers", Shape::kPeers, 4},
                        {"host + 2 spectators", Shape::kSpectators, 3}};
    for (const Row& row : rows) {
        // -1 means no run yet; the first run always replaces it.
        double bestLib = -1, bestPlain = -1;
        size_t datagrams = 0, allocations = 0;
        for (int run = 0; run < kBenchRuns; ++run) {
            ShapeResult lib = RollbackNetBench_RunLibrary(row.shape, row.machines);
            // Unlike the times, this keeps the worst run, so an allocation in any run shows.
            allocations = std::max(allocations, lib.allocationsAfterWarmup);
            // Replays the log of this very run, so the library has to go first.
            double plain = RollbackNetBench_RunPlain(lib, row.machines);
            if (bestLib < 0 || lib.libMicros < bestLib) bestLib = lib.libMicros;
            if (bestPlain < 0 || plain < bestPlain) bestPlain = plain;
            datagrams = lib.sent.size();
        }
        printf("%-34s %12.2f %12.2f %8.2f %10zu %10.3f\n", row.name, bestLib / kBenchFrames, bestPlain / kBenchFrames,
               bestLib / bestPlain, datagrams,
               static_cast<double>(allocations) / (kBenchFrames - kBenchWarmupFrames));
    }
    std::vector<uint8_t> state(255000);
    // 31 is odd, so the bytes pass through all 256 values before repeating; index 9 gives 279,
    // stored as 23.
    for (size_t i = 0; i < state.size(); ++i) state[i] = static_cast<uint8_t>(i * 31);
    double bestLib = -1, bestPlain = -1;
    for (int run = 0; run < kBenchRuns; ++run) {
        double lib = RollbackNetBench_StateLibrary(state);
        double plain = RollbackNetBench_StatePlain(state.size());
        if (bestLib < 0 || lib < bestLib) bestLib = lib;
        if (bestPlain < 0 || plain < bestPlain) bestPlain = plain;
    }
    // Whole transfers in microseconds, not divided by frames. The datagram column gives the slices
    // without their acknowledgements.
    printf("%-34s %12.0f %12.0f %8.2f %10d\n", "state 255,000 bytes (255 slices), us", bestLib, bestPlain,
           bestLib / bestPlain, 255);
    return 0;
}
