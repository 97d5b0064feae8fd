// WebSocket and reliable-UDP benchmark (not a test). Each row gives the best
// of several runs of the runner's code and of its counterpart, and their
// ratio:
//
//   ws      10,000 echoes of 1 KB binary messages, one at a time, with
//           node-ws's echo server on loopback: the socket layer's WebSocket
//           client (SendWebSocket, WebSocket_NextMessage) beside a node-ws
//           client running the same loop (target 1.2 or less);
//   wss     the same through stunnel4 in front of the echo server, the
//           runner verifying the test authority's certificate as node does
//           (target 1.3 or less);
//   rudp    100 peers each sending 100 framed datagrams a second to one
//           receiver for 2 s, at 60 frames a second, with no loss:
//           RELY_SendReliable, RELY_Receive (acknowledgements included) and
//           RELY_Timers every frame beside plain sendto/recvfrom of the same
//           datagrams; the thread's CPU time (target 2 or less).
//
// The echo rows are wall time: both clients wait on the same server.
// usage: bench_websocket   (pin it: taskset -c 0,1 build/bench_websocket)
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer.h"
#include "Files/Networking/Networking.h"
#include "Files/Networking/QXTProtocol.h"
#include "Files/Networking/ReliableUdp.h"
#include "Files/Networking/SocketTable.h"
#include "Files/Networking/Sockets/NetworkSettings.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Networking/WebSocketLayer.h"
#include "Platform/MainThread.h"
#include "bench/support/BenchTiming.h"

namespace {

using Clock = std::chrono::steady_clock;

FILE* g_WsRows = stdout;

// The runner's messages go to the standard error, so that a failed row
// shows why.
class WsBenchConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
    }
};

void WsRow(const char* name, double ours, double peer, const char* unit, double scale, const char* peerName) {
    if (ours < 0 || peer < 0) {
        std::fprintf(g_WsRows, "%-40s failed (see the messages above)\n", name);
        return;
    }
    std::fprintf(g_WsRows, "%-40s %10.3f %s  %s %10.3f %s  ratio %.2f\n", name, ours * scale, unit, peerName,
                 peer * scale, unit, ours / peer);
    std::fflush(g_WsRows);
}

int FreeTcpPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

bool WaitListening(int port) {
    for (int i = 0; i < 100; ++i) {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool up = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(s);
        if (up) return true;
        usleep(100 * 1000);
    }
    return false;
}

// A child process with its output to /dev/null (or, with `out`, a pipe
// whose read end is returned there).
pid_t Spawn(std::vector<std::string> argv, int* out = nullptr) {
    int pipeFds[2] = {-1, -1};
    if (out != nullptr && pipe(pipeFds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(out != nullptr ? pipeFds[1] : null, 1);
        dup2(null, 2);
        setenv("NODE_PATH", "/usr/share/nodejs", 1);
        std::vector<char*> args;
        for (std::string& arg : argv) args.push_back(arg.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    if (out != nullptr) {
        close(pipeFds[1]);
        *out = pipeFds[0];
    }
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

constexpr int kEchoes = 10000;
constexpr int kMessage = 1024;

// The node-ws client's own time for the loop, in seconds; -1 on failure.
double EchoByNode(const std::string& url, const std::string& ca) {
    std::vector<std::string> argv = {"node", std::string(QX_SOURCE_DIR) + "/bench/websocket/node_echo_client.js", url,
                                     std::to_string(kEchoes), std::to_string(kMessage)};
    if (!ca.empty()) argv.push_back(ca);
    int out = -1;
    const pid_t pid = Spawn(argv, &out);
    std::string text;
    char chunk[256];
    for (ssize_t got; (got = read(out, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(got));
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) return -1;
    return std::atof(text.c_str());
}

// The same loop through the runner's WebSocket client; -1 on failure.
double EchoByRunner(const std::string& url, int32_t kind) {
    zzSocket socket(kind);
    socket.AllocReceiveBuffer(SOCKET_RECEIVE_BUFFER_SIZE);
    socket.m_Raw = true;
    if (socket.Connect(url.c_str(), 0, false) != 0) return -1;
    std::vector<uint8_t> payload(kMessage, 'p');
    const auto start = Clock::now();
    for (int i = 0; i < kEchoes; ++i) {
        if (socket.SendWebSocket(payload.data(), kMessage, false, false) != kMessage) {
            std::fprintf(stderr, "send %d failed\n", i);
            return -1;
        }
        for (int waits = 0;; ++waits) {
            const uint8_t* data = nullptr;
            int64_t length = 0;
            bool text = false;
            if (WebSocket_NextMessage(&socket, &data, &length, &text)) {
                if (length != kMessage) {
                    std::fprintf(stderr, "echo %d came back with %lld bytes\n", i, static_cast<long long>(length));
                    return -1;
                }
                break;
            }
            if (waits > 5000) {
                std::fprintf(stderr, "echo %d never came back\n", i);
                return -1;
            }
            pollfd entry{socket.m_Descriptor, POLLIN, 0};
            poll(&entry, 1, 1);
        }
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    WebSocket_Discard(&socket);
    socket.Close();
    return took;
}

template <typename Run>
double BestOf(int runs, Run&& run) {
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        const double took = run();
        if (took < 0) return -1;
        if (best < 0 || took < best) best = took;
    }
    return best;
}

void EchoRows() {
    char dir[] = "/tmp/qx-bench-ws.XXXXXX";
    if (mkdtemp(dir) == nullptr) return;
    const std::string certs = dir;
    const std::string make = "sh " + std::string(QX_SOURCE_DIR) + "/tests/unit/network/peers/make_certs.sh " + certs;
    if (std::system(make.c_str()) != 0) {
        std::fprintf(g_WsRows, "could not make the test certificates\n");
        return;
    }
    const int echoPort = FreeTcpPort();
    const pid_t echo = Spawn({"node", std::string(QX_SOURCE_DIR) + "/tests/unit/network/peers/node_ws_peer.js", "echo",
                              std::to_string(echoPort), "bench"});
    const int tlsPort = FreeTcpPort();
    const std::string config = certs + "/stunnel.conf";
    if (FILE* file = std::fopen(config.c_str(), "w")) {
        std::fprintf(file, "foreground = yes\npid =\ndebug = 0\n[wss]\naccept = 127.0.0.1:%d\nconnect = 127.0.0.1:%d\n"
                     "cert = %s/good.pem\nkey = %s/good.key\n", tlsPort, echoPort, certs.c_str(), certs.c_str());
        std::fclose(file);
    }
    const pid_t tunnel = Spawn({"stunnel4", config});
    if (!WaitListening(echoPort) || !WaitListening(tlsPort)) {
        std::fprintf(g_WsRows, "node-ws echo server or stunnel4 did not start (apt-get install node-ws stunnel4)\n");
    } else {
        // The node echo server takes one connection at a time from each.
        const std::string ws = "ws://127.0.0.1:" + std::to_string(echoPort) + "/";
        const std::string wss = "wss://localhost:" + std::to_string(tlsPort) + "/";
        setenv("SSL_CERT_FILE", (certs + "/ca.pem").c_str(), 1);
        const double oursWs = BestOf(3, [&] { return EchoByRunner(ws, eSocketType_ws); });
        const double nodeWs = BestOf(3, [&] { return EchoByNode(ws, ""); });
        WsRow("ws echo, 10,000 x 1 KB", oursWs / kEchoes, nodeWs / kEchoes, "us", 1e6, "node-ws");
        const double oursWss = BestOf(3, [&] { return EchoByRunner(wss, eSocketType_wss); });
        const double nodeWss = BestOf(3, [&] { return EchoByNode(wss, certs + "/ca.pem"); });
        WsRow("wss echo (stunnel4), 10,000 x 1 KB", oursWss / kEchoes, nodeWss / kEchoes, "us", 1e6, "node-ws");
    }
    Stop(tunnel);
    Stop(echo);
    std::system(("rm -rf " + certs).c_str());
}

constexpr int kPeers = 100;
constexpr int kPerSecond = 100;
constexpr int kFrameRate = 60;
constexpr int kSeconds = 2;
constexpr int kDatagram = 64;

// One frame's sends: each peer's share of its 100 a second, spread so that
// every peer sends exactly kPerSecond over each second.
int SendsThisFrame(int frame) { return (frame + 1) * kPerSecond / kFrameRate - frame * kPerSecond / kFrameRate; }

// Paces the loop to 60 frames a second; `frame` runs once a frame.
template <typename Frame>
void Paced(Frame&& frame) {
    const auto start = Clock::now();
    for (int i = 0; i < kFrameRate * kSeconds; ++i) {
        frame(i);
        std::this_thread::sleep_until(start + std::chrono::microseconds((i + 1) * 1000000LL / kFrameRate));
    }
}

// The reliable run: its CPU time in ns, or -1 when a message went missing.
double ReliableRun() {
    // Every socket bound to a port of its own, as network_create_socket_ext
    // makes them (dual-stack).
    const int32_t receiver = Socket_Create(eSocketType_udp, 0);
    zzSocket* hub = Socket_SlotInUse(receiver)->socket;
    ReliableUdp_Enable(hub, true);
    const int room = 4 << 20;  // as the plain run's receiver
    setsockopt(hub->m_Descriptor, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    sockaddr_in6 bound{};
    socklen_t boundLength = sizeof bound;
    getsockname(hub->m_Descriptor, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    const int32_t hubPort = ntohs(bound.sin6_port);
    std::vector<zzSocket*> peers;
    for (int i = 0; i < kPeers; ++i) {
        zzSocket* peer = Socket_SlotInUse(Socket_Create(eSocketType_udp, 0))->socket;
        ReliableUdp_Enable(peer, true);
        peers.push_back(peer);
    }
    std::vector<uint8_t> packet(kDatagram, 'r');
    QXT_WriteHeader(packet.data(), kDatagram - QXT_HEADER_SIZE);
    std::vector<uint8_t> in(65536);
    long delivered = 0;
    // Every socket's datagrams through the reliable filter, as the receive
    // path takes them.
    auto drain = [&](zzSocket* socket) {
        for (int guard = 0; guard < 4096; ++guard) {
            const char* ip = nullptr;
            int32_t port = 0;
            const long got = socket->RecvFrom(in.data(), in.size(), MSG_DONTWAIT, &ip, &port);
            if (got < 0) return;
            const uint8_t* payload = nullptr;
            int64_t length = 0;
            if (RELY_Receive(socket, in.data(), got, ip, port, &payload, &length)) ++delivered;
        }
    };
    double cpu = 0;
    Paced([&](int frame) {
        const double start = Bench_ThreadCpuNs();
        for (int n = SendsThisFrame(frame); n > 0; --n)
            for (zzSocket* peer : peers) RELY_SendReliable(peer, "127.0.0.1", hubPort, packet.data(), kDatagram);
        drain(hub);
        for (zzSocket* peer : peers) drain(peer);
        RELY_Timers();
        cpu += Bench_ThreadCpuNs() - start;
    });
    Network_FreeAll();
    return delivered == static_cast<long>(kPeers) * kPerSecond * kSeconds ? cpu : -1;
}

// The same datagrams by plain sendto/recvfrom: its CPU time in ns.
double PlainRun() {
    const int hub = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(hub, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(hub, reinterpret_cast<sockaddr*>(&address), &length);
    const int room = 4 << 20;
    setsockopt(hub, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    std::vector<int> peers;
    for (int i = 0; i < kPeers; ++i) peers.push_back(socket(AF_INET, SOCK_DGRAM, 0));
    std::vector<uint8_t> packet(kDatagram, 'r');
    std::vector<uint8_t> in(65536);
    long delivered = 0;
    double cpu = 0;
    Paced([&](int frame) {
        const double start = Bench_ThreadCpuNs();
        for (int n = SendsThisFrame(frame); n > 0; --n)
            for (int peer : peers)
                sendto(peer, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
        for (int guard = 0; guard < 4096; ++guard) {
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            if (recvfrom(hub, in.data(), in.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength) < 0)
                break;
            ++delivered;
        }
        cpu += Bench_ThreadCpuNs() - start;
    });
    for (int peer : peers) close(peer);
    close(hub);
    return delivered == static_cast<long>(kPeers) * kPerSecond * kSeconds ? cpu : -1;
}

void ReliableRow() {
    double ours = -1, plain = -1;
    for (int round = 0; round < 2; ++round) {
        const double r = ReliableRun();
        const double p = PlainRun();
        if (r >= 0 && (ours < 0 || r < ours)) ours = r;
        if (p >= 0 && (plain < 0 || p < plain)) plain = p;
    }
    const double packets = static_cast<double>(kPeers) * kPerSecond * kSeconds;
    WsRow("reliable UDP, 100 peers x 100/s, CPU", ours / packets, plain / packets, "us", 1e-3, "sendto");
}

}  // namespace

int main() {
    g_WsRows = fdopen(dup(1), "w");
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    signal(SIGPIPE, SIG_IGN);
    MarkMainThread();
    InitBufferFunctions();
    g_RunnerConsole = new WsBenchConsole();
    g_network_async_connect = false;
    EchoRows();
    ReliableRow();
    return 0;
}
