#pragma once
// The networking and HTTP services that the start-up and the shutdown call.
// Their stand-in bodies are in Networking_StandIns.cpp until networking lands.

void Network_RegisterBuiltins();
void Network_FreeAllSockets();
// Drops the asynchronous requests still queued (HttpRequest.h).
void Http_Shutdown();
// Queues an async event of that kind (an other-event subtype, 60 to 80)
// whose async_load is the ds map; the map is destroyed once delivered.
void Async_PostEvent(int mapIndex, int eventKind);
// The same with a buffer that is deleted once the event has run.
void Async_PostEventWithBuffer(int mapIndex, int eventKind, int bufferIndex);
