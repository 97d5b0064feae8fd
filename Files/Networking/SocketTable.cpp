// The socket table and its lock, the networking settings, the per-frame
// network step and the completion of background connects.
#include "Files/Networking/SocketTable.h"

#include <cinttypes>

#include <netinet/in.h>

#include "Files/Base/Console.h"
#include "Files/Networking/Networking.h"
#include "Files/Networking/ReliableUdp.h"
#include "Files/Networking/Sockets/NetworkSettings.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Networking/WebSocketLayer.h"
#include "Files/Networking/zzServer.h"
#include "Files/Support/Linux/Timing.h"
#include "Platform/Mutex.h"

// Keeps the sockets and servers that scripts name by index and moves them along once per frame.
// Socket_Create reserves a slot and fills it, FreeSocket tears down what the slot owns and clears
// it, and the other table functions look slots up or sweep them. Network_Update walks the slots
// under the lock: a server processes itself, while a script socket first runs zzSocket::Update,
// which takes a pending connect through its stages, and is read only once no stage is pending. The
// functions call each other with the lock held, so they depend on it being recursive.
int32_t g_network_connect_timeout = 50000;
// When set, ConnectWrap returns 0 while the connect is still under way, and zzSocket::Update later
// reports the outcome as an event.
bool g_network_async_connect = false;

namespace {

SocketSlot g_SocketSlots[SOCKET_TABLE_SIZE];

}  // namespace

Mutex* Socket_Mutex() {
    // Made on first use and never deleted, so static objects in other files can lock it whatever
    // the order of their construction or destruction.
    static Mutex* mutex = new Mutex("SocketMutex");
    return mutex;
}

SocketLock::SocketLock() { Socket_Mutex()->Lock(); }
SocketLock::~SocketLock() { Socket_Mutex()->Unlock(); }

SocketSlot* Socket_SlotInUse(int32_t index) {
    if (index < 0 || index >= SOCKET_TABLE_SIZE || !g_SocketSlots[index].inUse) return nullptr;
    return &g_SocketSlots[index];
}

zzSocket* Socket_SlotSocket(int32_t index) {
    SocketSlot* slot = Socket_SlotInUse(index);
    if (slot == nullptr) return nullptr;
    // A server slot answers with its listening socket, which callers must still test for null.
    if (slot->server != nullptr) return slot->server->m_pListen;
    return slot->socket;
}

int32_t Socket_AllocSlot() {
    SocketLock lock;
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i) {
        if (g_SocketSlots[i].inUse) continue;
        // Resets the whole slot before marking it, so no pointer of an earlier holder survives.
        // Until the caller fills it in, the slot is in use with neither socket nor server.
        g_SocketSlots[i] = SocketSlot{};
        g_SocketSlots[i].inUse = true;
        return i;
    }
    return -1;
}

int32_t Socket_Create(int32_t kind, std::optional<int32_t> port) {
    if (kind == eSocketType_bluetooth) return SOCKET_CREATE_BLUETOOTH;
    Net_InitInterfaceWatch();
    // Held from reserving the slot to the return, so no other thread taking the lock sees the slot
    // half made. Socket_AllocSlot and FreeSocket lock again inside it.
    SocketLock lock;
    const int32_t slot = Socket_AllocSlot();
    if (slot < 0) return SOCKET_CREATE_TABLE_FULL;
    auto* socket = new zzSocket(kind);
    socket->m_Id = slot;
    socket->AllocReceiveBuffer(SOCKET_RECEIVE_BUFFER_SIZE);
    g_SocketSlots[slot].socket = socket;
    if (!port.has_value()) {
        if (Socket_IsDatagramKind(kind)) socket->Create();
        return slot;
    }
    socket->Create();
    // Leaves before the range check and the bind, so for kind 3 the port value itself has no
    // effect here.
    if (kind == 3) return slot;
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_addr = in6addr_any;
    // Tested before the cast to uint16_t, which would otherwise wrap: 65616 would bind port 80.
    if (*port < 0 || *port > 65535 || socket->m_Descriptor < 0) {
        FreeSocket(slot);
        return SOCKET_CREATE_FAILED;
    }
    any.sin6_port = htons(static_cast<uint16_t>(*port));
    if (socket->Bind(reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        FreeSocket(slot);
        return SOCKET_CREATE_FAILED;
    }
    return slot;
}

void FreeSocket(int32_t index) {
    if (index < 0 || index >= SOCKET_TABLE_SIZE) {
        g_RunnerConsole->Output("FreeSocket: Specified socket %d invalid\n", index);
        return;
    }
    SocketLock lock;
    SocketSlot& slot = g_SocketSlots[index];
    // Freeing an empty slot does nothing, so a sweep may reach slots already emptied. With a
    // server in slot 0 and its client in slot 5, Network_FreeAll clears both at index 0 and
    // returns here at index 5.
    if (!slot.inUse) return;
    // Cleared before the teardown, so a nested FreeSocket on this index returns at the test above
    // instead of deleting twice.
    slot.inUse = false;
    RELY_ForgetSocket(index);
    if (zzServer* server = slot.server) {
        for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i) {
            SocketSlot& client = g_SocketSlots[i];
            if (!client.inUse || client.owner != server) continue;
            // Every client it accepted goes with it, watched or not.
            server->RemoveClient(client.socket);
            delete client.socket;
            client = SocketSlot{};
        }
        server->Close();
        delete server;
    } else if (zzSocket* socket = slot.socket) {
        // An accepted client freed by itself is taken off its server's books while the pointer is
        // still valid.
        if (slot.owner != nullptr) slot.owner->RemoveClient(socket);
        socket->Close();
        socket->m_State = CLIENT_STATE_CLOSED;
        delete socket;
    }
    slot = SocketSlot{};
}

// Compares only the slots' own socket member, not a server's listening socket. The lock spans
// search and free, so the index cannot change hands in between. Returns the freed index, or -1
// when no slot matches.
int32_t Socket_FreeBySocket(zzSocket* socket) {
    SocketLock lock;
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i) {
        if (g_SocketSlots[i].inUse && g_SocketSlots[i].socket == socket) {
            FreeSocket(i);
            return i;
        }
    }
    return -1;
}

void Network_FreeAll() {
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i) FreeSocket(i);
}

void Network_FreeAllSockets() { Network_FreeAll(); }

// Resets the records only: nothing is closed or deleted here, unlike in Network_FreeAll.
void Network_ClearTable() {
    SocketLock lock;
    for (SocketSlot& slot : g_SocketSlots) slot = SocketSlot{};
}

void Network_ProcessServers() {
    SocketLock lock;
    for (SocketSlot& slot : g_SocketSlots)
        if (slot.inUse && slot.server != nullptr) slot.server->Process();
}

int ProcessQXTHandshake(zzSocket* socket);

namespace {

bool ConnectExpired(const zzSocket* socket) {
    // The setting is in milliseconds and the clock in microseconds: 50000 becomes 50,000,000. The
    // cast comes before the multiplication because in 32 bits it would overflow above 2,147,483
    // ms.
    return Timing_Time() - socket->m_ConnectStart > static_cast<int64_t>(g_network_connect_timeout) * 1000;
}

void StartHandshakeOrReport(zzSocket* socket) {
    if (socket->m_HandshakeWanted) {
        // The handshake starts from step 0 and success is reported when it ends; without one, the
        // connect counts as complete now.
        socket->m_HandshakeStep = 0;
        socket->m_HandshakePending = true;
    } else {
        Network_PostConnectResultEvent(socket->m_Id, true);
    }
}

}  // namespace

// Runs the stages of a connect in order: the TCP connect, the WebSocket upgrade, then the
// handshake. They are consecutive tests, not alternatives, so one call can finish a stage and
// begin the next. In each outcome the stage's flag is cleared before the result event is posted,
// so a connect reports once.
void zzSocket::Update() {
    if (m_AsyncConnectPending) {
        // Negative means the connect failed, 0 that it is still under way, and a positive value
        // that it is made. The time-out counts only at 0, so a connect that completes late still
        // succeeds.
        const int state = PollConnected();
        if (state == 0 && ConnectExpired(this)) {
            const int64_t now = Timing_Time();
            g_RunnerConsole->Output("Socket(%d): Socket connection timed out (start=%" PRId64 ", now=%" PRId64 ")\n",
                                    m_Id, m_ConnectStart, now);
            m_AsyncConnectPending = false;
            Close();
            Network_PostConnectResultEvent(m_Id, false);
            return;
        }
        if (state < 0) {
            m_AsyncConnectPending = false;
            Close();
            Network_PostConnectResultEvent(m_Id, false);
            return;
        }
        if (state == 0) return;
        m_AsyncConnectPending = false;
        if (Socket_IsWebSocketKind(m_Kind))
            m_UpgradePending = true;
        else
            StartHandshakeOrReport(this);
    }
    if (m_UpgradePending) {
        // The time is read before the step: a stage that keeps its own
        // time-out (TLS) has then seen it run out first and reported it.
        const bool expired = ConnectExpired(this);
        // Step 0 is failure, 1 is more to do and 2 is done. The clock still runs from
        // m_ConnectStart, so connect and upgrade share one allowance: with 50 s set, a connect
        // that took 10 s leaves 40 s.
        const int step = WebSocket_UpgradeStep(this);
        if (step == 1 && expired) {
            g_RunnerConsole->Output("Socket(%d): WebSocket connection timed out (start=%" PRId64 ", now=%" PRId64 ")\n",
                                    m_Id, m_ConnectStart, Timing_Time());
            m_UpgradePending = false;
            WebSocket_Discard(this);
            Network_PostConnectResultEvent(m_Id, false);
        } else if (step == 0) {
            m_UpgradePending = false;
            WebSocket_Discard(this);
            Network_PostConnectResultEvent(m_Id, false);
        } else if (step == 2) {
            m_UpgradePending = false;
            StartHandshakeOrReport(this);
        }
    }
    if (m_HandshakePending) {
        // Uses the same step values as the upgrade; on 1 the flag stays set and the next frame
        // carries on.
        const int step = ProcessQXTHandshake(this);
        if (step == 2) {
            m_HandshakePending = false;
            Network_PostConnectResultEvent(m_Id, true);
        } else if (step == 0) {
            WebSocket_Discard(this);
            Close();
            m_HandshakePending = false;
            Network_PostConnectResultEvent(m_Id, false);
        }
    }
}

void Network_Update() {
    // Asked once per frame, because the call consumes the queued notices; the answer then serves
    // every slot in the loop.
    const bool interfacesChanged = Net_CheckInterfaceChanges();
    SocketLock lock;
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i) {
        SocketSlot& slot = g_SocketSlots[i];
        if (!slot.inUse) continue;
        if (zzServer* server = slot.server) {
            if (interfacesChanged && server->m_pListen != nullptr && server->m_pListen->m_Multicast)
                server->m_pListen->SyncMulticastGroups(Net_Interfaces());
            server->Process();
            continue;
        }
        zzSocket* socket = slot.socket;
        // A slot that is reserved but not yet filled has no socket.
        if (socket == nullptr) continue;
        if (interfacesChanged && socket->m_Multicast) socket->SyncMulticastGroups(Net_Interfaces());
        // A server's clients are read by their server.
        if (slot.owner != nullptr) continue;
        socket->Update();
        // The step may have posted an event whose handler runs later, but
        // nothing here frees the slot.
        if (socket->m_Receive.capacity == 0 || socket->m_AsyncConnectPending || socket->m_UpgradePending ||
            socket->m_HandshakePending)
            continue;
        if (Socket_IsStreamKind(socket->m_Kind))
            socket->ProcessStream(nullptr);
        else if (Socket_IsDatagramKind(socket->m_Kind))
            socket->ProcessDatagrams();
    }
    // Runs after the sockets have been read and with the lock still held, which the resend lists
    // require.
    RELY_Timers();
}
