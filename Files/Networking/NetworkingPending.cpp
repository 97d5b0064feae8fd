// No sockets or HTTP requests exist yet.
#include "Files/Networking/NetworkingPending.h"

void Network_FreeAllSockets() {}
void Network_RegisterBuiltins() {}
void Http_Shutdown() {}
