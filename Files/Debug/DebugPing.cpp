// The announcement that tells a listening editor where the game runs: while
// no debugger has logged in, "QXT:Ping" goes as a framed datagram every half
// second to the debugger host of the options file, and to no other host.
// Without a configured host there is no socket and no ping.
#include "Files/Base/Console.h"
#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugServer.h"
#include "Files/Networking/SocketTable.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Option/Options.h"
#include "Files/Support/Linux/Timing.h"

namespace {

constexpr int64_t kPingIntervalMicros = 500000;
const char kPingText[] = "QXT:Ping";

int32_t s_pingSocket = -1;
int64_t s_lastPingTime = 0;

}  // namespace

void DebuggerCreateIPSocket() {
    if (Options_DebugIP == nullptr || *Options_DebugIP == '\0') return;
    g_RunnerConsole->Output("DebuggerCreateIPSocket\n");
    SocketLock lock;
    const int32_t slot = Socket_AllocSlot();
    if (slot < 0) return;
    auto* socket = new zzSocket(eSocketType_udp);
    socket->m_Id = slot;
    socket->AllocReceiveBuffer(SOCKET_RECEIVE_BUFFER_SIZE);
    socket->Create();
    Socket_SlotInUse(slot)->socket = socket;
    s_pingSocket = slot;
    s_lastPingTime = 0;
}

void Debug_PingIP() {
    if (s_pingSocket < 0) return;
    const int64_t now = Timing_Time();
    if (s_lastPingTime != 0 && now - s_lastPingTime < kPingIntervalMicros) return;
    SocketLock lock;
    s_lastPingTime = now;
    g_RunnerConsole->Output("PingIP %s Port:%d\n", Options_DebugIP, Options_DebugPort);
    zzSocket* socket = Socket_SlotSocket(s_pingSocket);
    if (socket == nullptr) return;
    const int sent = socket->SendDatagram(Options_DebugIP, Options_DebugPort, kPingText, 8, true);
    g_RunnerConsole->Output("---sent= %d\n", sent);
}

void DebuggerDestroyIPSocket() {
    if (s_pingSocket < 0) return;
    g_RunnerConsole->Output("DebuggerDestroyIPSocket %d\n", s_pingSocket);
    SocketLock lock;
    FreeSocket(s_pingSocket);
    s_pingSocket = -1;
}
