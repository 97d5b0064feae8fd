// Network benchmark (not a test). Each row gives the best of several runs
// of the runner's code and of its plain counterpart, and their ratio:
//
//   echo    100,000 framed 1 KB packets echoed one at a time over loopback
//           TCP: zzSocket::SendPacket, ReadStream and UnpackQXT beside a
//           poll/recv/send loop framing by hand (target 1.3 or less);
//   idle    Network_Update over 1,000 idle UDP sockets, and over 1,000 idle
//           connected TCP sockets, beside a loop of ioctl(FIONREAD) over the
//           same descriptors (target 1.5 or less);
//   http    50 small GETs, and one 50 MB download, from a local Python
//           server through the transport polled without frame pacing,
//           beside one curl(1) run on the same URLs saving each body to a
//           file (targets 1.5 or less, 1.2 or less).
//
// usage: bench_network   (pin it: taskset -c 0,1 build/bench_network)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer.h"
#include "Files/Networking/HttpRequest.h"
#include "Files/Networking/HttpTransport.h"
#include "Files/Networking/Networking.h"
#include "Files/Networking/QXTProtocol.h"
#include "Files/Networking/SocketTable.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Platform/MainThread.h"
#include "Platform/Mutex.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

template <typename Run>
double Best(int runs, Run&& run) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        run();
        const double took = Seconds(start);
        if (took < best) best = took;
    }
    return best;
}

// The rows go to the standard output as it was at the start; the connect
// messages the socket layer prints there are dropped.
FILE* g_Rows = stdout;

void Row(const char* name, double ours, double plain, const char* unit, double scale) {
    std::fprintf(g_Rows, "%-34s %10.3f %s  plain %10.3f %s  ratio %.2f\n", name, ours * scale, unit, plain * scale, unit,
                ours / plain);
    std::fflush(g_Rows);
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int Listener(int* port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = Loopback(0);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(s, 1024);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return s;
}

// A byte echo on its own thread, for one connection.
std::thread EchoPeer(int listener) {
    return std::thread([listener] {
        const int conn = accept(listener, nullptr, nullptr);
        const int on = 1;
        setsockopt(conn, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::vector<char> bytes(1 << 16);
        for (;;) {
            const ssize_t got = recv(conn, bytes.data(), bytes.size(), 0);
            if (got <= 0) break;
            for (ssize_t sent = 0; sent < got;) {
                const ssize_t n = send(conn, bytes.data() + sent, static_cast<size_t>(got - sent), MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += n;
            }
        }
        close(conn);
    });
}

constexpr int kPackets = 100000;
constexpr int kPayload = 1024;

double EchoThroughSocketLayer() {
    int port = 0;
    const int listener = Listener(&port);
    std::thread peer = EchoPeer(listener);
    zzSocket socket(eSocketType_tcp);
    socket.AllocReceiveBuffer(SOCKET_RECEIVE_BUFFER_SIZE);
    ConnectWrap(&socket, "127.0.0.1", port);
    std::vector<uint8_t> payload(kPayload, 'p');
    const auto start = Clock::now();
    for (int i = 0; i < kPackets; ++i) {
        socket.SendPacket(payload.data(), kPayload);
        bool got = false;
        while (!got) {
            pollfd entry{socket.m_Descriptor, POLLIN, 0};
            poll(&entry, 1, 1000);
            const int32_t available = socket.BytesAvailable();
            if (available <= 0) continue;
            const int32_t read = socket.ReadStream(available);
            const uint8_t* cursor = socket.m_Receive.data;
            const uint8_t* end = cursor + read;
            QXTPacket packet;
            while (socket.UnpackQXT(cursor, end, &packet)) got = packet.length == kPayload;
        }
    }
    const double took = Seconds(start);
    socket.Close();
    peer.join();
    close(listener);
    return took;
}

double EchoByHand() {
    int port = 0;
    const int listener = Listener(&port);
    std::thread peer = EchoPeer(listener);
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address = Loopback(port);
    connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    std::vector<uint8_t> out(kPayload + 12, 'p');
    QXT_WriteHeader(out.data(), kPayload);
    std::vector<uint8_t> in(1 << 16);
    const auto start = Clock::now();
    for (int i = 0; i < kPackets; ++i) {
        send(s, out.data(), out.size(), MSG_NOSIGNAL);
        size_t held = 0;
        for (;;) {
            pollfd entry{s, POLLIN, 0};
            poll(&entry, 1, 1000);
            const ssize_t got = recv(s, in.data() + held, in.size() - held, MSG_DONTWAIT);
            if (got <= 0) continue;
            held += static_cast<size_t>(got);
            if (held >= 12 && held >= 12 + QXT_ReadWord(in.data() + 8)) break;
        }
    }
    const double took = Seconds(start);
    close(s);
    peer.join();
    close(listener);
    return took;
}

constexpr int kIdleSockets = 1000;
constexpr int kIdlePasses = 2000;

void IdleRows() {
    // 1,000 UDP sockets as network_create_socket makes them.
    std::vector<int> descriptors;
    for (int i = 0; i < kIdleSockets; ++i) {
        const int32_t slot = Socket_AllocSlot();
        auto* socket = new zzSocket(eSocketType_udp);
        socket->m_Id = slot;
        socket->AllocReceiveBuffer(SOCKET_RECEIVE_BUFFER_SIZE);
        socket->Create();
        Socket_SlotInUse(slot)->socket = socket;
        descriptors.push_back(socket->m_Descriptor);
    }
    auto bare = [&descriptors] {
        for (int pass = 0; pass < kIdlePasses; ++pass)
            for (int fd : descriptors) {
                int count = 0;
                ioctl(fd, FIONREAD, &count);
            }
    };
    auto update = [] {
        for (int pass = 0; pass < kIdlePasses; ++pass) Network_Update();
    };
    Row("idle pass, 1,000 UDP sockets", Best(5, update) / kIdlePasses, Best(5, bare) / kIdlePasses, "us", 1e6);
    Network_FreeAll();

    // 1,000 connected TCP sockets.
    int port = 0;
    const int listener = Listener(&port);
    descriptors.clear();
    std::vector<int> accepted;
    for (int i = 0; i < kIdleSockets; ++i) {
        const int32_t slot = Socket_AllocSlot();
        auto* socket = new zzSocket(eSocketType_tcp);
        socket->m_Id = slot;
        socket->AllocReceiveBuffer(SOCKET_RECEIVE_BUFFER_SIZE);
        ConnectWrap(socket, "127.0.0.1", port);
        accepted.push_back(accept(listener, nullptr, nullptr));
        Socket_SlotInUse(slot)->socket = socket;
        descriptors.push_back(socket->m_Descriptor);
    }
    Row("idle pass, 1,000 TCP sockets", Best(5, update) / kIdlePasses, Best(5, bare) / kIdlePasses, "us", 1e6);
    Network_FreeAll();
    for (int fd : accepted) close(fd);
    close(listener);
}

// The HTTP server of the tests, on its own process.
pid_t StartServer(int port) {
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string script = std::string(QX_SOURCE_DIR) + "/tests/unit/network/peers/http_peer.py";
        const std::string portText = std::to_string(port);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execlp("python3", "python3", script.c_str(), portText.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 100; ++i) {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(port);
        const bool up = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(s);
        if (up) break;
        usleep(100 * 1000);
    }
    return pid;
}

// The transport polled as fast as it goes, done records dropped unseen.
void DownloadAll(const std::vector<std::string>& urls) {
    for (const std::string& url : urls) Http_Get(url.c_str(), nullptr, nullptr, nullptr, 60000);
    size_t done = 0;
    while (done < urls.size()) {
        Http_Poll();
        // The server shares the bench's cores: the loop leaves it its turn.
        sched_yield();
        Mutex* mutex = Http_RequestMutex();
        mutex->Lock();
        HTTP_REQ_CONTEXT* previous = nullptr;
        for (HTTP_REQ_CONTEXT* request = Http_RequestListHead(); request != nullptr;) {
            HTTP_REQ_CONTEXT* next = request->m_pNext;
            if (request->m_State == HTTP_STATE_DONE) {
                Http_UnlinkRequest(previous, request);
                delete request;
                ++done;
            } else {
                previous = request;
            }
            request = next;
        }
        mutex->Unlock();
    }
}

// curl as its users run it: each body saved to a file (in memory, as the
// runner keeps its bodies, when /dev/shm is there).
void CurlAll(const std::vector<std::string>& urls) {
    const char* directory = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    const std::string file = std::string(directory) + "/qx-bench-network-" + std::to_string(getpid());
    std::string command = "curl -s";
    for (const std::string& url : urls) command += " -o " + file + " " + url;
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "curl failed\n");
    unlink(file.c_str());
}

void HttpRows() {
    int port = 0;
    close(Listener(&port));
    const pid_t server = StartServer(port);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    std::vector<std::string> small(50, base + "/text");
    std::vector<std::string> large = {base + "/bulk/" + std::to_string(50 * 1024 * 1024)};
    Row("http, 50 small GETs", Best(5, [&] { DownloadAll(small); }), Best(5, [&] { CurlAll(small); }), "ms", 1e3);
    Row("http, one 50 MB GET", Best(3, [&] { DownloadAll(large); }), Best(3, [&] { CurlAll(large); }), "ms", 1e3);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
}

}  // namespace

int main() {
    g_Rows = fdopen(dup(1), "w");
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    MarkMainThread();
    InitBufferFunctions();
    g_RunnerConsole = new DummyConsole();
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    const double ours = Best(3, EchoThroughSocketLayer);
    const double plain = Best(3, EchoByHand);
    Row("echo, 100,000 framed 1 KB packets", ours / kPackets, plain / kPackets, "us", 1e6);
    IdleRows();
    HttpRows();
    Http_Shutdown();
    return 0;
}
