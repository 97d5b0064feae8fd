#pragma once
// What the socket layer asks of WebSocket connections (kinds 6 and 7) and of
// reliable UDP. Until those layers exist their entries answer as not
// connected (Networking_StandIns.cpp).
#include <cstdint>

class zzSocket;
class zzServer;

// Connects a WebSocket client to a ws:// or wss:// URL; 0 or a negative error.
int WebSocket_Connect(zzSocket* socket, const char* url, int32_t port, bool handshake);
// One step of a background upgrade: 0 failed, 1 in progress, 2 done.
int WebSocket_UpgradeStep(zzSocket* socket);
// The upgrade request a server's client sent: true when it was answered
// and the client is now connected.
bool WebSocket_ServerUpgrade(zzServer* server, zzSocket* client, const uint8_t* data, int32_t length);
// Switches reliable UDP on or off for a socket; 0 or -1.
int ReliableUdp_Enable(zzSocket* socket, bool on);
