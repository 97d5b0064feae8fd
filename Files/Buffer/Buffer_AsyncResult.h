#pragma once
// The one Save-Load event (kind 72) that ends a chain of background file
// work: {"id": id, "status": status} reaches scripts in the next async pass.
// Any thread may post it.
#include <cstdint>

// Runs on the main thread just before the event is delivered: the chain's
// owner lets go of what it kept alive for the chain.
using AsyncResultFinish = void (*)(void* owner, int32_t status);

void AsyncResult_Post(int32_t id, int32_t status, AsyncResultFinish finish = nullptr, void* owner = nullptr);
// The map of that event, for a process callback that ends the chain itself.
int32_t AsyncResult_Map(int32_t id, int32_t status);
