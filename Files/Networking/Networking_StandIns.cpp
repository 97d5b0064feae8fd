// Stand-ins until networking lands: no sockets exist. Delete each line here
// as its service becomes real.
#include "Files/Networking/Networking.h"

void Network_RegisterBuiltins() {}
void Network_FreeAllSockets() {}
