#pragma once
// The one socket object of the networking subsystem: a script's socket, a
// server's listening socket and every client a server accepts are zzSockets.
// Every descriptor is an IPv6 socket with the IPv4-mapped range enabled and
// stays non-blocking for its life; nothing here starts a thread or takes a
// lock (callers hold "SocketMutex" around table access).
//
// Buffers are grown, never shrunk, and reused for every read and send.
#include <cstdint>
#include <set>
#include <vector>

#include <sys/socket.h>

class zzServer;
class WebSocketClient;
struct WebSocketUrl;

enum eSocketType : int32_t {
    eSocketType_tcp = 0,
    eSocketType_udp = 1,
    eSocketType_bluetooth = 2,
    eSocketType_ws = 6,
    eSocketType_wss = 7,
};

// Stream kinds {0, 3, 6, 7}, datagram kinds {1, 4, 5}; other kinds are neither.
inline bool Socket_IsStreamKind(int32_t kind) { return kind == 0 || kind == 3 || kind == 6 || kind == 7; }
inline bool Socket_IsDatagramKind(int32_t kind) { return kind == 1 || kind == 4 || kind == 5; }
inline bool Socket_IsWebSocketKind(int32_t kind) { return kind == eSocketType_ws || kind == eSocketType_wss; }

// Server-side connection states of an accepted client.
constexpr int32_t CLIENT_STATE_NONE = 0;
constexpr int32_t CLIENT_STATE_AWAIT_LOGIN = 1;
constexpr int32_t CLIENT_STATE_CONNECTED = 2;
constexpr int32_t CLIENT_STATE_CLOSED = 3;
constexpr int32_t CLIENT_STATE_AWAIT_UPGRADE = 4;

constexpr int32_t SOCKET_RECEIVE_BUFFER_SIZE = 64 * 1024;
constexpr int32_t CLIENT_RECEIVE_BUFFER_SIZE = 4096;
// Bytes waiting for the rest of their packet are capped per socket: a peer
// announcing a huge packet, or sending endless partial data, cannot make
// the runner hold more than this.
constexpr int64_t SOCKET_PARTIAL_LIMIT = 16 * 1024 * 1024;

// One packet cut out of received bytes by UnpackQXT.
struct QXTPacket {
    const uint8_t* data;
    int32_t length;
};

// A byte block that grows to the largest size asked of it and is kept.
struct SocketBytes {
    uint8_t* data = nullptr;
    int64_t capacity = 0;
    // False when the memory is not there (the old block is kept).
    bool Reserve(int64_t size);
    void Free();
};

class zzSocket {
public:
    explicit zzSocket(int32_t kind);
    // An accepted client's socket over its descriptor.
    zzSocket(int descriptor, int32_t kind, bool withReadBuffer);
    ~zzSocket();
    zzSocket(const zzSocket&) = delete;
    zzSocket& operator=(const zzSocket&) = delete;

    // ---- Descriptor operations (zzSocketM.cpp) ----
    // Makes the descriptor of kinds 0, 1, 6 and 7 (others: -1, no message)
    // with its options; the time-outs' result.
    int Create();
    int Bind(const sockaddr* address, socklen_t length);
    int Listen(int backlog);
    int Accept();
    long Recv(void* buffer, size_t size, int flags);
    long Send(const void* data, size_t length);
    // Receives one datagram; the sender's text and port when asked (the text
    // lives in one process-wide area overwritten by every call).
    long RecvFrom(void* buffer, size_t size, int flags, const char** ipOut, int32_t* portOut);
    int32_t BytesAvailable();
    void Close();
    void ReadPeerName();
    int SetTimeouts(int32_t readTimeout, int32_t writeTimeout);
    int SetLingerOff();
    // The non-blocking connect check: 0 not yet, 1 connected, -1 failed.
    int PollConnected();
    // 0 sent whole, -3 short, -2 failed, or the resolver's error.
    int SendTo(const char* host, int32_t port, const void* data, int32_t length);
    int SendBroadcast(int32_t port, const void* data, int32_t length);
    void SyncMulticastGroups(const std::set<unsigned>& wanted);
    void SetMulticast(bool on);
    bool AllocReceiveBuffer(int32_t size);

    // ---- Receive paths (zzSocketReceive.cpp) ----
    int32_t ReadStream(int32_t available);
    // False when nothing was read (the peer closed or nothing was there).
    bool ProcessStream(zzServer* server);
    void ProcessDatagrams();
    // A WebSocket client's messages, raw or cut into framed packets
    // (WebSocket/WebSocketConnect.cpp).
    void ProcessWebSocketMessages();
    // A server-side WebSocket connection's bytes cut into frames and
    // messages for the server (WebSocket/WebSocketServer.cpp).
    void ProcessServerFrames(zzServer* server, const uint8_t* data, int32_t length);
    void HandleServerMessage(zzServer* server, const uint8_t* data, int64_t length, bool text);
    void DropOverLimit();
    // Hands one packet to the scripts as a data event with its own buffer.
    void Deliver(int32_t length, const uint8_t* data, int32_t messageType);

    // ---- Framing, handshake and connecting (PacketFraming.cpp, SocketConnect.cpp) ----
    long SendPacket(const void* data, int32_t length);
    int SendDatagram(const char* host, int32_t port, const void* data, int32_t length, bool framed);
    int SendWebSocket(const void* data, int32_t length, bool framed, bool text);
    // Cuts the next packet out of [cursor, end); both may be moved into the
    // socket's partial buffer. False when no packet is there (yet).
    bool UnpackQXT(const uint8_t*& cursor, const uint8_t*& end, QXTPacket* packet);
    int Connect(const char* host, int32_t port, bool handshake);
    // One step of a background connect, upgrade or handshake (SocketTable.cpp).
    void Update();

    int m_Descriptor = -1;
    int32_t m_Kind;
    int32_t m_ExtraFlags = 0;
    socklen_t m_AddressLength = 0;
    sockaddr_storage m_Address{};
    int32_t m_State = CLIENT_STATE_NONE;
    bool m_HandshakePending = false;
    bool m_AsyncConnectPending = false;
    bool m_UpgradePending = false;
    bool m_HandshakeWanted = false;
    bool m_HandshakeWantedCopy = false;
    bool m_ReliableUdp = false;
    bool m_Raw = false;
    bool m_Multicast = false;
    bool m_BroadcastEnabled = false;
    int32_t m_HandshakeStep = 0;
    int64_t m_HandshakeStepStart = 0;
    int64_t m_ConnectStart = 0;
    SocketBytes m_Receive;
    SocketBytes m_SendScratch;
    SocketBytes m_Partial;
    int64_t m_PartialHeld = 0;
    int32_t m_Id = -1;
    char m_IP[64] = {};
    int32_t m_Port = 0;
    int32_t m_OtherPort = 0;
    int32_t m_ReadTimeout = 120;
    int32_t m_WriteTimeout = 120;
    char* m_WebSocketProtocol = nullptr;
    zzServer* m_pServer = nullptr;
    // A WebSocket client's address and connection (kinds 6 and 7), owned.
    WebSocketUrl* m_pUrl = nullptr;
    WebSocketClient* m_pWebSocket = nullptr;
    // A server-side WebSocket connection's bytes short of a whole frame, the
    // fragments of its current message and that message's text flag.
    std::vector<uint8_t> m_WsPartial;
    std::vector<uint8_t> m_WsAssembly;
    bool m_WsText = false;
    std::set<unsigned> m_JoinedInterfaces;
};

// ---- Names and addresses (NetAddress.cpp) ----
// A new sockaddr_in6 (free with delete) or null; "localhost" is looked up
// as "127.0.0.1", and an IPv4 result becomes its IPv4-mapped address.
struct sockaddr_in6* Net_Resolve(const char* host);
bool Net_AddressToString(const sockaddr* address, char* buffer, size_t size);
// A new 64-character text (free with delete[]) or null.
char* Net_ResolveToText(const char* host);
// The last resolver or connect error (a getaddrinfo code or -1).
int Net_LastError();
void Net_SetLastError(int error);
// Connects the socket to host:port (synchronous, or started in the
// background when the async setting is on); 0 on success.
int ConnectWrap(zzSocket* socket, const char* host, int32_t port);

// ---- Interface watch (NetInterfaces.cpp) ----
const std::set<unsigned>& Net_Interfaces();
void Net_RefreshInterfaces();
// Runs once per process before the first socket or server is made.
void Net_InitInterfaceWatch();
// True when an IPv6 address came or went since the last call.
bool Net_CheckInterfaceChanges();

// ---- Hex dump of -networkdebug ----
void Net_HexDump(const char* prefix, const uint8_t* data, int32_t length);
