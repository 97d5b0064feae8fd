#pragma once
// What the socket layer asks of WebSocket connections (kinds 6 and 7).
#include <cstdint>
#include <string>

class zzSocket;
class zzServer;

// Parses the URL of a WebSocket connect into the socket's URL record; the
// host to resolve and the port to connect to. False (logged) when invalid.
bool WebSocket_PrepareUrl(zzSocket* socket, const char* url, int32_t port, std::string* host, int32_t* portOut);
// Makes the socket's WebSocket client over its connected descriptor.
bool WebSocket_Start(zzSocket* socket);
// Drives the upgrade until it is done (true) or fails or the connect time-out
// passes (false), pumping every server between steps.
bool WebSocket_WaitUpgrade(zzSocket* socket);
// One step of a background upgrade: 0 failed, 1 in progress, 2 done.
int WebSocket_UpgradeStep(zzSocket* socket);
// Destroys the socket's WebSocket client, if any.
void WebSocket_Discard(zzSocket* socket);
// The next whole message of a WebSocket client, valid until the next call.
bool WebSocket_NextMessage(zzSocket* socket, const uint8_t** data, int64_t* length, bool* text);
// The upgrade request a server's client sent: true when it was answered
// and the client is now connected.
bool WebSocket_ServerUpgrade(zzServer* server, zzSocket* client, const uint8_t* data, int32_t length);
