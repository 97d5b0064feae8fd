// Stand-in until reliable UDP lands: it stays off. Delete the line here when
// it becomes real.
#include "Files/Networking/WebSocketLayer.h"

int ReliableUdp_Enable(zzSocket*, bool) { return -1; }
