// Stand-ins until WebSocket connections and reliable UDP land: a WebSocket
// client never connects, a server's WebSocket client is refused at its
// upgrade request, nothing is sent as a WebSocket frame, and reliable UDP
// stays off. Delete each line here as its service becomes real.
#include <cstdio>

#include "Files/Base/Console.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Networking/WebSocketLayer.h"

int WebSocket_Connect(zzSocket* socket, const char* url, int32_t, bool) {
    g_RunnerConsole->Output("Socket(%d): WebSocket connections are not available (%s)\n", socket->m_Id,
                            url != nullptr ? url : "");
    return -1;
}
int WebSocket_UpgradeStep(zzSocket*) { return 0; }
bool WebSocket_ServerUpgrade(zzServer*, zzSocket*, const uint8_t*, int32_t) { return false; }
int zzSocket::SendWebSocket(const void*, int32_t, bool, bool) { return -1; }
int ReliableUdp_Enable(zzSocket*, bool) { return -1; }
