#include "NetTestSupport.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <set>
#include <fcntl.h>

#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/Networking/HttpRequest.h"
#include "Files/Networking/Networking.h"
#include "Files/Networking/SocketTable.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSTables.h"
#include "Platform/MainThread.h"
#include "Platform/Mutex.h"
#include "Quoxel.h"
#include "tests/support/BuiltinCalls.h"

namespace {

void WriteFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY);
    if (fd < 0) return;
    ssize_t ignored = write(fd, text.data(), text.size());
    (void)ignored;
    close(fd);
}

// A namespace with only the loopback interface; as root directly, else
// inside a user namespace that maps this user to root.
bool EnterNetworkNamespace() {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWNET) != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
        WriteFile("/proc/self/setgroups", "deny");
        WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    bool up = ioctl(s, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ioctl(s, SIOCSIFFLAGS, &request) == 0;
    close(s);
    return up;
}

class NetworkEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(EnterNetworkNamespace()) << "cannot make a network namespace: " << std::strerror(errno);
        // Downloads to files land in a save area of the test's own.
        char home[] = "/tmp/qx-network-home.XXXXXX";
        ASSERT_NE(mkdtemp(home), nullptr);
        setenv("HOME", home, 1);
        setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
        MarkMainThread();
        InitFileFunctions();
        InitDataStructureFunctions();
        InitBufferFunctions();
        Network_RegisterBuiltins();
    }
    void TearDown() override { Http_Shutdown(); }
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new NetworkEnvironment);

std::string ValueText(const RValue* value) {
    if (RValue_IsString(value)) return SharedString_Text(value->str);
    if (RValue_IsRef(value)) return "ref:" + std::to_string(RValue_RefIndexOf(value));
    if (RValue_Kind(value) == KIND_NUMBER) {
        char text[64];
        std::snprintf(text, sizeof text, "%.15g", value->real);
        return text;
    }
    return "<kind " + std::to_string(RValue_Kind(value)) + ">";
}

}  // namespace

std::string PeerScript(const char* name) { return std::string(QX_SOURCE_DIR) + "/tests/unit/network/peers/" + name; }

// Each port is closed again before it is returned, so the kernel may give
// the next call the same one: a test asking for two (a peer's and the
// game's) would then bind both to one port. No port is handed out twice in
// a run.
int32_t FreePort(bool udp) {
    static std::set<int32_t> handedOut;
    int32_t port = 0;
    for (int tries = 0; tries < 100; ++tries) {
        const int s = socket(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        close(s);
        port = ntohs(address.sin_port);
        if (handedOut.insert(port).second) break;
    }
    return port;
}

Peer::Peer(std::vector<std::string> argv) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> args;
        for (std::string& arg : argv) args.push_back(arg.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipeFds[1]);
    m_out = pipeFds[0];
}

Peer::~Peer() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) close(m_out);
}

std::string Peer::ReadLine(int timeoutMs) {
    for (int waited = 0; waited < timeoutMs;) {
        const size_t end = m_pending.find('\n');
        if (end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return line;
        }
        pollfd entry{m_out, POLLIN, 0};
        if (poll(&entry, 1, 100) <= 0) {
            waited += 100;
            continue;
        }
        char chunk[512];
        const ssize_t got = read(m_out, chunk, sizeof chunk);
        if (got <= 0) return std::string();
        m_pending.append(chunk, static_cast<size_t>(got));
    }
    return std::string();
}

int Peer::Wait() {
    if (m_pid <= 0) return -1;
    int status = 0;
    for (int i = 0; i < 300; ++i) {
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        usleep(100 * 1000);
    }
    return -1;
}

void NetworkTest::SetUp() {
    m_console.emplace(&m_log);
    errors.Reset();
}

void NetworkTest::TearDown() {
    Network_FreeAll();
    Http_Shutdown();
    for (RValue& value : m_owned) RValue_Free(&value);
    m_owned.clear();
    m_console.reset();
}

RValue NetworkTest::Str(const char* text) {
    RValue v;
    v.flags = 0;
    RValue_InitString(&v, text);
    m_owned.push_back(v);
    return v;
}

RValue NetworkTest::Call(const char* name, std::vector<RValue> args) {
    ClearShownError();
    RValue result = CallBuiltinNamed(name, static_cast<int>(args.size()), args.data());
    m_owned.push_back(result);
    return result;
}

double NetworkTest::CallReal(const char* name, std::vector<RValue> args) {
    RValue r = Call(name, std::move(args));
    if (RValue_Kind(&r) == KIND_NUMBER) return r.real;
    if (RValue_Kind(&r) == KIND_INT32) return r.v32;
    return -999999;
}

std::string NetworkTest::CallText(const char* name, std::vector<RValue> args) {
    RValue r = Call(name, std::move(args));
    return RValue_IsString(&r) ? SharedString_Text(r.str) : "<kind " + std::to_string(RValue_Kind(&r)) + ">";
}

RValue NetworkTest::BufferOf(const std::string& bytes) {
    const int32_t index = Buffer_Create(static_cast<int32_t>(bytes.size()), BUFFER_FIXED, 1);
    IBuffer* buffer = Buffer_Get(index);
    std::memcpy(buffer->m_pData, bytes.data(), bytes.size());
    buffer->m_UsedSize = static_cast<int32_t>(bytes.size());
    RValue v;
    RValue_InitRef(&v, REFKIND_BUFFER, index);
    return v;
}

std::vector<NetEvent> NetworkTest::PumpOnce() {
    Network_Update();
    Http_Poll();
    std::vector<NetEvent> events;
    Mutex* mutex = Http_RequestMutex();
    mutex->Lock();
    for (;;) {
        HTTP_REQ_CONTEXT* previous = nullptr;
        HTTP_REQ_CONTEXT* request = Http_RequestListHead();
        while (request != nullptr && !(request->m_Active && request->m_State == HTTP_STATE_DONE)) {
            previous = request;
            request = request->m_pNext;
        }
        if (request == nullptr) break;
        Http_UnlinkRequest(previous, request);
        NetEvent event;
        int32_t map = -1;
        if (request->m_pProcess != nullptr) event.kind = request->m_pProcess(request, request->m_pUserData, &map);
        {
            DsLockScope lock;
            if (CDS_Map* values = DS_GetMap(map)) {
                for (DsMapNode* node = values->FindFirst(); node != nullptr; node = values->Next(node)) {
                    const std::string key = ValueText(&node->key);
                    event.values[key] = ValueText(&node->value);
                    if (key == "response_headers") {
                        if (CDS_Map* headers = DS_GetMap(static_cast<int32_t>(node->value.real)))
                            for (DsMapNode* h = headers->FindFirst(); h != nullptr; h = headers->Next(h))
                                event.headers[ValueText(&h->key)] = ValueText(&h->value);
                    }
                    if (key == "buffer" && RValue_IsRef(&node->value)) {
                        const IBuffer* buffer = Buffer_Get(RValue_RefIndexOf(&node->value));
                        if (buffer != nullptr)
                            event.bufferBytes.assign(reinterpret_cast<const char*>(buffer->m_pData),
                                                     static_cast<size_t>(buffer->m_UsedSize));
                    }
                }
                DS_MapDestroy(map);
            }
        }
        if (request->m_pCleanup != nullptr) request->m_pCleanup(request);
        delete request;
        events.push_back(std::move(event));
    }
    mutex->Unlock();
    return events;
}

std::vector<NetEvent> NetworkTest::Pump(size_t count, int frames) {
    for (int frame = 0; frame < frames && pending.size() < count; ++frame) {
        for (NetEvent& event : PumpOnce()) pending.push_back(std::move(event));
        if (pending.size() < count) usleep(10 * 1000);
    }
    std::vector<NetEvent> taken;
    taken.swap(pending);
    return taken;
}

std::string NetworkTest::TakeLog() {
    std::string text;
    text.swap(m_log);
    return text;
}
