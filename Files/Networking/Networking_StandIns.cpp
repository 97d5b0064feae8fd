// Stand-ins until networking lands: no sockets exist, and no async event is
// queued (nothing delivers them yet). Delete
// each line here as its service becomes real.
#include "Files/Networking/Networking.h"

void Network_RegisterBuiltins() {}
void Network_FreeAllSockets() {}
void Async_PostEvent(int, int) {}
