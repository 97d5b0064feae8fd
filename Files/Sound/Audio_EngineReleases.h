#pragma once
// Engine buses and effects whose structs the collector frees on its own
// thread: the engine's entry points are for the main thread only, so the
// releases wait here until the main thread's audio work of the frame runs
// them.
#include <cstdint>

// Any thread.
void Audio_DeferBusFree(int32_t busHandle);
void Audio_DeferEffectFree(int32_t effectId);
// Main thread: frees every engine bus and effect waiting.
void Audio_RunDeferredReleases();
