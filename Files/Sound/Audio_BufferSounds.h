#pragma once
// Sounds made from the script's own data and data given back to it: buffer
// sounds and play queues over script buffers, streams of Ogg files named at
// run time, and recordings. Each operation makes the script-side checks in
// their order (a failed one is a runtime error and the failure value) and
// keeps the in-use counts of the buffers audio plays from. With -noaudio
// every one returns its failure value without checking anything.
#include <cstdint>

// The new buffer sound's index, or -1.
int32_t Audio_CreateBufferSound(int32_t buffer, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels);
bool Audio_FreeBufferSound(int32_t index);
// events: whether each played buffer is reported (scripts' queues are).
int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels, bool events);
// The instance id of the queue's voice, or -1.
int32_t Audio_QueueSound(int32_t queue, int32_t buffer, int32_t offset, int32_t length);
// The freed queue's events are posted before this returns.
bool Audio_FreePlayQueue(int32_t queue);
int32_t Audio_QueueGetNumBuffers(int32_t queue);
// The new stream's index, or -1; the name is looked for in the save area,
// then the bundle.
int32_t Audio_CreateStream(const char* path);
// 1, or -1 on failure.
int32_t Audio_DestroyStream(int32_t index);
int32_t Audio_StartRecording(int32_t recorder);
// 0, or -1 on failure.
int32_t Audio_StopRecording(int32_t recording);
int32_t Audio_GetRecorderCount();
// A new ds map describing the recorder, or -1.
int32_t Audio_GetRecorderInfo(int32_t recorder);
