#pragma once
// The networking and HTTP services that the start-up, the shutdown and the
// downloads of other subsystems call. Their stand-in bodies are in
// Networking_StandIns.cpp until networking lands.
#include <cstdint>

#include "Files/Networking/HttpRequest.h"

void Network_RegisterBuiltins();
void Network_FreeAllSockets();
// Drops the asynchronous requests still queued (HttpRequest.h).
void Http_Shutdown();
// Queues an async event of that kind (an other-event subtype, 60 to 80)
// whose async_load is the ds map; the map is destroyed once delivered.
void Async_PostEvent(int mapIndex, int eventKind);
// The same with a buffer that is deleted once the event has run.
void Async_PostEventWithBuffer(int mapIndex, int eventKind, int bufferIndex);
// Queues an HTTP GET of the URL as a request of the list (HttpRequest.h):
// the completion runs in the async pass once it is done, then the clean-up.
void Http_Get(const char* url, HttpProcessCallback completion, HttpCleanupCallback cleanup, void* userData,
              int32_t connectTimeoutMs);
// The connect time-out downloads start with, in milliseconds.
int32_t Http_GetConnectTimeout();
