/*
 * Accepts stream clients or receives datagrams on one listening socket, and turns what arrives
 * into logins, upgrades, debugger requests or delivered data. Process is the periodic entry: it
 * polls the sockets without waiting and passes packets to HandlePacket, which acts on the client's
 * state. A stream client starts by awaiting a login or an upgrade, or is connected at once on a
 * raw server. The poll set, the client count and the socket table must agree, and handling a
 * packet can free its client, so callers ask HasClient before using the pointer again.
 */
#include "Files/Networking/zzServer.h"

#include <cstdio>
#include <cstring>

#include <netinet/in.h>

#include "Files/Base/Console.h"
#include "Files/Debug/DebugServer.h"
#include "Files/Networking/QXTProtocol.h"
#include "Files/Networking/SocketTable.h"
#include "Files/Networking/WebSocketLayer.h"

zzServer::zzServer(bool raw) : m_Raw(raw) {
    Net_InitInterfaceWatch();
    m_Work.Reserve(SOCKET_RECEIVE_BUFFER_SIZE);
}

zzServer::~zzServer() { Close(); }

// Answers 0 or a negative code. It may be called again: the earlier listener and poll set are
// deleted and replaced.
int zzServer::Start(int32_t kind, int32_t port, int32_t maxClients) {
    m_MaxClients = maxClients;
    m_Kind = kind;
    if (kind == eSocketType_bluetooth || kind < 0 || kind > eSocketType_wss) return -1;
    delete m_pListen;
    m_pListen = new zzSocket(kind);
    m_pListen->Create();
    // Every failure after the listener exists goes through here. With m_pListen null again,
    // Process does nothing.
    auto fail = [this](int rc) {
        delete m_pListen;
        m_pListen = nullptr;
        return rc;
    };
    if (m_pListen->m_Descriptor < 0) {
        g_RunnerConsole->Output("Error: Can't open main server socket\n");
        return fail(-1);
    }
    // Remote players are the point of a game server: it listens on every
    // address.
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_port = htons(static_cast<uint16_t>(port));
    any.sin6_addr = in6addr_any;
    int rc = m_pListen->Bind(reinterpret_cast<const sockaddr*>(&any), sizeof any);
    if (rc != 0) {
        g_RunnerConsole->Output("cannot bind port ");
        // A positive error result is turned into -1, so that a caller testing for a negative value
        // sees every failure.
        return fail(rc < 0 ? rc : -1);
    }
    // Datagram kinds have no connections to accept; the bound socket itself receives the data.
    if (Socket_IsStreamKind(kind)) {
        rc = m_pListen->Listen(5);
        if (rc != 0) {
            g_RunnerConsole->Output("cannot listen on selected port");
            return fail(rc < 0 ? rc : -1);
        }
    }
    m_pListen->m_Port = port;
    delete m_pPoll;
    m_pPoll = new PollSet();
    m_pPoll->Add(m_pListen, true, false, false);
    return 0;
}

void zzServer::SetId(int32_t id) {
    m_Id = id;
    if (m_pListen != nullptr) m_pListen->m_Id = id;
}

// Counts down only when the client really was in the poll set, so a second call for the same
// client changes nothing. The socket object and its table slot are left to the caller.
bool zzServer::RemoveClient(zzSocket* client) {
    if (m_pPoll == nullptr || !m_pPoll->Remove(client)) return false;
    --m_ClientCount;
    return true;
}

// The destructor calls this too; the nulled pointers keep a second call from deleting twice and
// make Process answer 0.
void zzServer::Close() {
    delete m_pListen;
    m_pListen = nullptr;
    delete m_pPoll;
    m_pPoll = nullptr;
    m_Work.Free();
}

int zzServer::Process() {
    if (m_pListen == nullptr) return 0;
    return Socket_IsStreamKind(m_Kind) ? ProcessStreamServer() : ProcessDatagramServer();
}

// Tells the peer and closes the connection, but does not delete the object; how to free it depends
// on whether it already has a table slot.
void zzServer::Refuse(zzSocket* client) {
    g_RunnerConsole->Output("Client Refused: %s\n", client->m_IP);
    if (client->Send(QXT_REFUSAL, QXT_REFUSAL_SIZE) != QXT_REFUSAL_SIZE) g_RunnerConsole->Output("send error");
    client->Close();
}

void zzServer::Accept() {
    const int descriptor = m_pListen->Accept();
    // A failed accept has no connection to serve: it takes neither a slot nor
    // a place in the count.
    if (descriptor < 0) return;
    auto* client = new zzSocket(descriptor, m_Kind, true);
    client->m_pServer = this;
    client->m_Raw = m_Raw;
    client->ReadPeerName();
    // The debugger's server is unauthenticated: anyone else is let go at once.
    if (m_Debug && !Debug_PeerAllowed(client->m_IP)) {
        g_RunnerConsole->Output("Client Refused: %s\n", client->m_IP);
        delete client;
        return;
    }
    // No slot is taken and nothing is counted yet, so deleting the socket is all the cleanup
    // needed. With m_MaxClients at 2, the third client is refused here.
    if (m_ClientCount >= m_MaxClients) {
        Refuse(client);
        delete client;
        return;
    }
    const int32_t slot = Socket_AllocSlot();
    if (slot < 0) {
        Refuse(client);
        delete client;
        return;
    }
    SocketSlot* entry = Socket_SlotInUse(slot);
    entry->socket = client;
    entry->owner = this;
    ++m_ClientCount;
    if (!m_pPoll->Add(client, true, false, false)) {
        // No room to watch it: it is told so and let go.
        Refuse(client);
        // The count is lowered directly because the client never entered the poll set:
        // RemoveClient would find nothing and leave the count too high. From here on the slot has
        // the socket, so FreeSocket is used instead of delete.
        --m_ClientCount;
        FreeSocket(slot);
        return;
    }
    g_RunnerConsole->Output("Client(%d) Connected: %s\n", slot, client->m_IP);
    client->m_Port = m_pListen->m_Port;
    client->m_Id = slot;
    if (!m_Raw && m_Kind != eSocketType_ws) {
        client->m_State = CLIENT_STATE_AWAIT_LOGIN;
        if (client->Send(QXT_GREETING, QXT_GREETING_SIZE) != QXT_GREETING_SIZE) {
            g_RunnerConsole->Output("send error");
            RemoveClient(client);
        }
    }
    // No connect event yet: WebSocket_ServerUpgrade posts it for a raw server, and CheckLogin
    // after the login otherwise.
    if (m_Kind == eSocketType_ws) {
        client->m_State = CLIENT_STATE_AWAIT_UPGRADE;
    } else if (m_Raw) {
        client->m_State = CLIENT_STATE_CONNECTED;
        Network_PostConnectEvent(m_Id, slot, client->m_Port, client->m_OtherPort, client->m_IP, true);
    }
}

int zzServer::ProcessStreamServer() {
    SocketLock lock;
    if (m_pPoll->Poll(0) == 0) return 0;
    for (int32_t i = 0; i < m_pPoll->Count(); ++i) {
        if (!m_pPoll->IsReady(i, 0)) continue;
        zzSocket* socket = m_pPoll->Socket(i);
        if (socket == m_pListen) {
            Accept();
            continue;
        }
        if (socket->ProcessStream(this)) continue;
        // Gone: a login that failed already freed it.
        if (!HasClient(socket)) continue;
        g_RunnerConsole->Output("Client(%d) Disconnected: %s\n", socket->m_Id, socket->m_IP);
        RemoveClient(socket);
        socket->Close();
        // Read before the state is overwritten, since it decides below whether anyone is told of
        // the disconnect.
        const int32_t previousState = socket->m_State;
        socket->m_State = CLIENT_STATE_CLOSED;
        const int32_t port = socket->m_Port;
        const int32_t otherPort = socket->m_OtherPort;
        // The address and ports are copied out because Socket_FreeBySocket ends the socket's life
        // and the event is posted after that.
        char ip[sizeof socket->m_IP];
        std::memcpy(ip, socket->m_IP, sizeof ip);
        const int32_t freed = Socket_FreeBySocket(socket);
        if (m_Debug) {
            // A client that got no further than awaiting its login was never announced, so its end
            // is not reported either.
            if (previousState > CLIENT_STATE_AWAIT_LOGIN) Debug_ClientGone();
        } else if (previousState > CLIENT_STATE_AWAIT_LOGIN)
            Network_PostConnectEvent(m_Id, freed, port, otherPort, ip, false);
    }
    return m_pPoll->Count();
}

int zzServer::ProcessDatagramServer() {
    if (m_pPoll->Poll(0) <= 0) return 0;
    for (int32_t i = 0; i < m_pPoll->Count(); ++i) {
        if (!m_pPoll->IsReady(i, 0)) continue;
        zzSocket* socket = m_pPoll->Socket(i);
        // Bounded, so a flood cannot hold the frame; each size is peeked
        // first (see zzSocket::ProcessDatagrams).
        for (int32_t guard = 0; guard < 4096; ++guard) {
            // MSG_PEEK leaves the datagram queued, and MSG_TRUNC makes the result its real size
            // even when the buffer is smaller. The buffer can then grow before the second read
            // takes it off the queue; without this the excess bytes would be lost.
            const long size = socket->RecvFrom(m_Work.data, static_cast<size_t>(m_Work.capacity),
                                               MSG_DONTWAIT | MSG_PEEK | MSG_TRUNC, nullptr, nullptr);
            if (size < 0) break;
            while (size > m_Work.capacity)
                if (!m_Work.Reserve(m_Work.capacity + 32 * 1024)) return m_pPoll->Count();
            const char* ip = nullptr;
            int32_t port = 0;
            const long got =
                socket->RecvFrom(m_Work.data, static_cast<size_t>(m_Work.capacity), MSG_DONTWAIT, &ip, &port);
            if (got < 0) break;
            // An empty datagram has been consumed by now and is skipped; it does not end the loop
            // as an error does.
            if (got == 0) continue;
            // One socket serves all senders, so its address fields are rewritten for each datagram
            // before it is handled. From then on m_Port is the last sender's port, not the
            // listening port that Start stored.
            std::snprintf(socket->m_IP, sizeof socket->m_IP, "%s", ip);
            socket->m_Port = port;
            socket->m_OtherPort = port;
            HandlePacket(socket, m_Work.data, static_cast<int32_t>(got), 0);
        }
    }
    return m_pPoll->Count();
}

// On failure the client is freed, so neither it nor its buffers may be used after this returns
// unless HasClient confirms it.
void zzServer::CheckLogin(zzSocket* client, const uint8_t* data, int32_t length) {
    // The length test comes first, so a short packet is never read past its end. Bytes after the
    // login are tolerated and ignored.
    const bool matches = length >= static_cast<int32_t>(QXT_LOGIN_SIZE) && QXT_ReadWord(data) == QXT_CLIENT_WORD_1 &&
                         QXT_ReadWord(data + 4) == QXT_CLIENT_WORD_2 && QXT_ReadWord(data + 8) == QXT_LOGIN_SIZE;
    if (!matches) {
        g_RunnerConsole->Output("ERROR: login failed\n");
        RemoveClient(client);
        Socket_FreeBySocket(client);
        return;
    }
    uint8_t accept[QXT_ACCEPT_SIZE];
    QXT_WriteWord(accept, QXT_SERVER_WORD_1);
    QXT_WriteWord(accept + 4, QXT_SERVER_WORD_2);
    QXT_WriteWord(accept + 8, QXT_ACCEPT_SIZE);
    // A ws client has already left plain TCP behind, so the acceptance has to travel in a binary
    // frame.
    if (m_Kind == eSocketType_ws)
        client->SendWebSocket(accept, sizeof accept, false, false);
    else
        client->Send(accept, sizeof accept);
    client->m_State = CLIENT_STATE_CONNECTED;
    if (m_Debug) {
        Debug_ClientLoggedIn();
        return;
    }
    Network_PostConnectEvent(m_Id, client->m_Id, client->m_Port, client->m_OtherPort, client->m_IP, true);
}

// The order of the checks matters: login and upgrade come before anything is delivered, so no data
// from an unfinished connection reaches the program.
void zzServer::HandlePacket(zzSocket* client, const uint8_t* data, int32_t length, int32_t messageType) {
    if (client->m_State == CLIENT_STATE_AWAIT_LOGIN) {
        CheckLogin(client, data, length);
        return;
    }
    if (client->m_State == CLIENT_STATE_AWAIT_UPGRADE) {
        if (!WebSocket_ServerUpgrade(this, client, data, length)) {
            // Taken out of the poll set first, while the pointer is still valid, and then freed.
            RemoveClient(client);
            Socket_FreeBySocket(client);
        }
        return;
    }
    const bool datagram = Socket_IsDatagramKind(m_Kind);
    // The shared datagram socket never goes through a login, so the state test applies to stream
    // clients only.
    if (!datagram && client->m_State != CLIENT_STATE_CONNECTED) return;
    if (m_Debug) {
        // Only whole debugger requests are the debugger's; anything else
        // from its client is dropped.
        if (length >= 16 && QXT_ReadWord(data) == QXT_DEBUG_MAGIC && QXT_ReadWord(data + 4) == QXT_DEBUG_WORD)
            ProcessDebugPacket(client, data, length);
        return;
    }
    // More than 11 bytes are needed because the size word is read from offset 8 to 11.
    if (Socket_IsDatagramKind(client->m_Kind) && length > 11 && QXT_IsPacketHeader(data, length)) {
        // Added in 64 bits, so a huge size word cannot wrap around and pass the test. A size word
        // of 20 needs 20 bytes after the header; with fewer, the datagram is delivered whole,
        // header included, and any extra bytes are cut off.
        const int64_t total = QXT_HEADER_SIZE + static_cast<int64_t>(QXT_ReadWord(data + 8));
        if (total <= length) {
            client->Deliver(static_cast<int32_t>(total - QXT_HEADER_SIZE), data + QXT_HEADER_SIZE, messageType);
            return;
        }
    }
    client->Deliver(length, data, messageType);
}
