#pragma once
// The networking and HTTP services that the start-up and the shutdown call.
// Their stand-in bodies are in Networking_StandIns.cpp until networking lands.

void Network_RegisterBuiltins();
void Network_FreeAllSockets();
// Drops the asynchronous requests still queued (HttpRequest.h).
void Http_Shutdown();
