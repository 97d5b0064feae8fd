// The networking events (async kind 68). Each poster fills a new ds map
// under "DsMutex" and posts it once "DsMutex" is released, so the request
// list's lock is never taken inside the ds lock.
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Networking/Networking.h"
#include "Files/Networking/SocketTable.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Networking/zzServer.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSTables.h"

namespace {

// Turns socket activity into ds maps and queues them as async events for scripts to read. The
// "type" entry tells the event shapes apart, and the meaning of "id" follows from it: a server for
// connects and disconnects, the socket itself for data and connect results. Where a socket's
// address is looked up, the socket lock is held until the event is queued, so locks are taken in
// the order socket, then ds.
constexpr int32_t kNetworkConnect = 1;
constexpr int32_t kNetworkDisconnect = 2;
constexpr int32_t kNetworkData = 3;
constexpr int32_t kNetworkConnectResult = 4;

// Takes the ds lock again although Network_PostDataEvent already holds it, so that lock has to
// allow nested use by one thread. Adds nothing when the map is not found.
void AddBufferRef(int32_t map, const char* key, int32_t bufferIndex) {
    DsLockScope lock;
    CDS_Map* target = DS_GetMap(map);
    if (target == nullptr) return;
    RValue keyValue;
    RValue_InitString(&keyValue, key);
    RValue ref;
    RValue_InitRef(&ref, REFKIND_BUFFER, bufferIndex);
    target->Add(&keyValue, &ref);
    RValue_Free(&keyValue);
}

}  // namespace

void Network_PostConnectEvent(int32_t serverId, int32_t socketId, int32_t port, int32_t otherPort, const char* ip,
                              bool connected) {
    int32_t map;
    {
        DsLockScope lock;
        // The leading 6 must equal the number of key, number, text groups; a null text marks a
        // numeric entry.
        map = DS_CreateMapWithPairs(6, "type", static_cast<double>(connected ? kNetworkConnect : kNetworkDisconnect),
                                    nullptr, "id", static_cast<double>(serverId), nullptr, "socket",
                                    static_cast<double>(socketId), nullptr, "port", static_cast<double>(port), nullptr,
                                    "other_port", static_cast<double>(otherPort), nullptr, "ip", 0.0,
                                    ip != nullptr ? ip : "");
    }
    Async_PostEvent(map, NETWORK_EVENT_KIND);
}

void Network_PostDataEvent(int32_t socketId, int32_t bufferIndex, int32_t size, int32_t messageType) {
    SocketLock socketLock;
    // Either pointer may be null and the event still goes out: without a socket the ip is empty
    // and the port 0, without an owner there is no "server" entry.
    const SocketSlot* slot = Socket_SlotInUse(socketId);
    const zzSocket* from = Socket_SlotSocket(socketId);
    int32_t map;
    {
        DsLockScope lock;
        map = DS_CreateMapWithPairs(2, "type", static_cast<double>(kNetworkData), nullptr, "id",
                                    static_cast<double>(socketId), nullptr);
        DS_MapAddRealByIndex(map, "size", size);
        if (slot != nullptr && slot->owner != nullptr) DS_MapAddRealByIndex(map, "server", slot->owner->m_Id);
        AddBufferRef(map, "buffer", bufferIndex);
        DS_MapAddStringByIndex(map, "ip", from != nullptr ? from->m_IP : "");
        DS_MapAddRealByIndex(map, "port", from != nullptr ? from->m_Port : 0);
        // Left out when 0, so a reader has to test for the key.
        if (messageType != 0) DS_MapAddRealByIndex(map, "message_type", messageType);
    }
    Async_PostEventWithBuffer(map, NETWORK_EVENT_KIND, bufferIndex);
}

void Network_PostConnectResultEvent(int32_t socketId, bool succeeded) {
    SocketLock socketLock;
    const zzSocket* socket = Socket_SlotSocket(socketId);
    int32_t map;
    {
        DsLockScope lock;
        // "socket" and "id" carry the same number here, unlike in the connect event.
        map = DS_CreateMapWithPairs(
            6, "type", static_cast<double>(kNetworkConnectResult), nullptr, "socket", static_cast<double>(socketId),
            nullptr, "id", static_cast<double>(socketId), nullptr, "succeeded", succeeded ? 1.0 : 0.0, nullptr, "ip",
            0.0, socket != nullptr ? socket->m_IP : "", "port", static_cast<double>(socket != nullptr ? socket->m_Port : 0),
            nullptr);
    }
    Async_PostEvent(map, NETWORK_EVENT_KIND);
}
