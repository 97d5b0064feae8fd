#pragma once
// Temporary stand-ins for the networking services the start-up uses.

void Network_FreeAllSockets();
void Network_RegisterBuiltins();
void Http_Shutdown();
