#pragma once
// The socket table: scripts name sockets and servers by their index in one
// table of 1024 slots, guarded by the recursive "SocketMutex". While it is
// held, posting an event takes "HttpMutex" and then "DsMutex", never the
// other way round.
#include <cstdint>
#include <optional>

class Mutex;
class zzSocket;
class zzServer;

constexpr int32_t SOCKET_TABLE_SIZE = 1024;

struct SocketSlot {
    bool inUse = false;
    zzSocket* socket = nullptr;  // owned: a script socket or an accepted client
    zzServer* server = nullptr;  // owned: set for a server's slot
    zzServer* owner = nullptr;   // not owned: the server that accepted the client
};

Mutex* Socket_Mutex();
class SocketLock {
public:
    SocketLock();
    ~SocketLock();
    SocketLock(const SocketLock&) = delete;
    SocketLock& operator=(const SocketLock&) = delete;
};

// The slot of an index in use, else null (callers hold the lock).
SocketSlot* Socket_SlotInUse(int32_t index);
// The slot's socket, or a server slot's listening socket; null when the
// index names neither.
zzSocket* Socket_SlotSocket(int32_t index);
// Reserves the lowest free slot, cleared; -1 when the table is full.
int32_t Socket_AllocSlot();
// Results of Socket_Create other than a slot index.
constexpr int32_t SOCKET_CREATE_FAILED = -1;      // no descriptor, or the bind failed (quiet)
constexpr int32_t SOCKET_CREATE_TABLE_FULL = -2;  // every slot is in use
constexpr int32_t SOCKET_CREATE_BLUETOOTH = -3;   // kind 2 has no implementation
// Makes a script socket of `kind` in the lowest free slot, with its receive
// buffer. Without a port only datagram kinds get their descriptor now
// (streams make theirs when they connect); with one every kind makes its
// descriptor and binds it to that port on every address, except kind 3,
// which is never bound. A failure frees the slot again. The slot index, or
// one of the results above. Takes the lock itself.
int32_t Socket_Create(int32_t kind, std::optional<int32_t> port);
// Frees a slot with what it holds: a server's accepted clients go first.
void FreeSocket(int32_t index);
int32_t Socket_FreeBySocket(zzSocket* socket);
void Network_FreeAll();
void Network_ClearTable();
void Network_ProcessServers();

// ---- Networking events (kind 68) ----
void Network_PostConnectEvent(int32_t serverId, int32_t socketId, int32_t port, int32_t otherPort, const char* ip,
                              bool connected);
void Network_PostDataEvent(int32_t socketId, int32_t bufferIndex, int32_t size, int32_t messageType);
void Network_PostConnectResultEvent(int32_t socketId, bool succeeded);

constexpr int32_t NETWORK_EVENT_KIND = 68;
