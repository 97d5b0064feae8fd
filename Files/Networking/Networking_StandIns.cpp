// Stand-ins until secure WebSocket streams, a server's WebSocket clients and
// reliable UDP land: a server's WebSocket client is refused at its upgrade
// request, and reliable UDP stays off. Delete each line here as its service
// becomes real.
#include "Files/Networking/WebSocketLayer.h"

bool WebSocket_ServerUpgrade(zzServer*, zzSocket*, const uint8_t*, int32_t) { return false; }
int ReliableUdp_Enable(zzSocket*, bool) { return -1; }
