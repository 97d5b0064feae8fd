#pragma once
// The audio services that the start-up, the frame loop, the loader and the
// platform layer call.
#include <cstdint>
#include <vector>

void Audio_Init();
// Once per frame, first under the frame mutex: the engine's tick and the
// async events of what it finished.
void Audio_Tick();
// After each pass of the update: refills the engine's streams.
void Audio_PumpStreams();
// Stops every voice: at once (game end) or with the short fade of a stop.
void Audio_StopAll(bool immediate);
void Audio_Shutdown();
// Posts the audio system's status as an async system event.
void Audio_PostSystemStatus();
void Audio_RegisterBuiltins();
// The sound assets, as the asset lookup asks for them: a sound's name (null
// when it does not exist), the indices of every sound asset, and those of
// the sounds a name finds (not the buffer sounds, queues or streams), in
// index order: where two share a name, the first is the one found.
const char* Audio_GetSoundName(int32_t index);
void Audio_ListSoundIds(std::vector<int32_t>& ids);
void Audio_ListNamedSoundIds(std::vector<int32_t>& ids);
// Steps of the audio layer's start and frame work that belong to other audio
// areas: the main bus struct made at start, and the async events of played
// queue buffers (kind 74) and recorded data (kind 73) made each frame.
void Audio_CreateMainBusStruct();
void Audio_ProcessQueueEvents();
void Audio_ProcessRecordedData();
