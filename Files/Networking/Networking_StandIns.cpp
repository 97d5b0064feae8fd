// Stand-ins until networking lands: no sockets or HTTP requests exist. Delete
// each line here as its service becomes real.
#include "Files/Networking/Networking.h"

void Network_RegisterBuiltins() {}
void Network_FreeAllSockets() {}
void Http_Shutdown() {}
