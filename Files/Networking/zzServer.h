#pragma once
// A server: listens on a port, accepts clients up to a limit, performs the
// server side of the framed handshake, reads its clients' data and turns it
// into networking events. Script servers live in a socket-table slot, and
// so does every client they accept (the slot's owner names the server).
// Pumped once per frame by Network_Update and during synchronous connects.
#include <cstdint>

#include "Files/Networking/Sockets/PollSet.h"
#include "Files/Networking/Sockets/zzSocket.h"

class zzServer {
public:
    explicit zzServer(bool raw);
    ~zzServer();
    zzServer(const zzServer&) = delete;
    zzServer& operator=(const zzServer&) = delete;

    // 0, or the failing call's negative result (no listening socket left).
    int Start(int32_t kind, int32_t port, int32_t maxClients);
    void SetId(int32_t id);
    // Takes the client out of the poll set; true (and one client fewer)
    // when it was there.
    bool RemoveClient(zzSocket* client);
    bool HasClient(const zzSocket* client) const { return m_pPoll != nullptr && m_pPoll->Find(client) >= 0; }
    void Close();
    // The poll-set count; 0 when nothing was ready.
    int Process();
    void HandlePacket(zzSocket* client, const uint8_t* data, int32_t length, int32_t messageType);

    zzSocket* m_pListen = nullptr;
    PollSet* m_pPoll = nullptr;
    SocketBytes m_Work;
    int32_t m_Id = -1;
    bool m_Raw;
    // The debugger's server: loopback peers only, its requests go to the
    // debugger rather than becoming networking events.
    bool m_Debug = false;
    int32_t m_Kind = eSocketType_tcp;
    int32_t m_MaxClients = 1014;
    int32_t m_ClientCount = 0;

private:
    int ProcessStreamServer();
    int ProcessDatagramServer();
    void Accept();
    void Refuse(zzSocket* client);
    void CheckLogin(zzSocket* client, const uint8_t* data, int32_t length);
};
