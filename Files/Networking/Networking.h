#pragma once
// The networking and HTTP services that the start-up, the frame loop, the
// shutdown and the downloads of other subsystems call.
#include <cstdint>

#include "Files/Networking/HttpRequest.h"

// Clears the socket table and registers the network built-ins.
void Network_RegisterBuiltins();
// Frees every socket-table slot (shutdown).
void Network_FreeAllSockets();
// The per-frame network step: background connects and handshakes, servers,
// and what every socket received, as networking events (kind 68).
void Network_Update();
// Cancels the running transfer, tears libcurl down and drops the
// asynchronous requests still queued, each after its clean-up.
void Http_Shutdown();
// The first step of every async pass: advances the running transfer and,
// once it ends, starts the oldest waiting one.
void Http_Poll();
// Queues a callback at the head of the request list, done at once: the next
// async pass runs it (no clean-up).
void Async_PostCallback(HttpProcessCallback process, void* userData);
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
