#pragma once
// Buffer sounds (raw PCM from the script's bytes, copied, as an asset) and
// play queues (buffer sounds played back to back on one reserved voice,
// freed and reported as the voice finishes each). Main thread only.
#include <cstdint>
#include <vector>

struct AudioNoise;

struct AudioQueueEvent {
    int32_t queueIndex;
    int32_t bufferId;  // the runner's id of the freed buffer sound; -1 when none was found
    uint8_t shutdown;  // 1: the queue's voice went inactive or the queue was freed
};

// Format 1: 8-bit samples, else 16-bit; layout 1: stereo, else mono.
int32_t ZZAL_BufferSoundCreate(const uint8_t* data, int32_t bufferId, int32_t format, int32_t sampleRate,
                               int32_t byteOffset, int32_t byteLength, int32_t layout, int32_t* outIndex);
int32_t ZZAL_BufferSoundFree(int32_t index, int32_t* outBufferId);
int32_t ZZAL_QueueCreate(int32_t format, int32_t sampleRate, int32_t layout, bool events, int32_t* outIndex);
int32_t ZZAL_QueueBuffer(int32_t queueIndex, const uint8_t* data, int32_t bufferId, int32_t byteOffset,
                         int32_t byteLength, int32_t* outInstanceId);
int32_t ZZAL_QueueFree(int32_t queueIndex);
int32_t ZZAL_QueueGetNumBuffers(int32_t queueIndex, int32_t* out);
int32_t ZZAL_QueueGetNumEvents(int32_t* out);
// Copies every event (sized by ZZAL_QueueGetNumEvents) and empties the list.
int32_t ZZAL_QueueGetEvents(AudioQueueEvent* out);
// Empties the list: the engine's shutdown, whose stopped queues give back
// what they held, reports it to no one. Kept, those events reached the next
// game's first frame, which released its own buffers of the same ids.
void Audio_DropQueueEvents();

// Frees the buffer sounds the voice's source has played, reporting them
// for a play queue that wants events.
void Audio_Unqueue_Processed_Buffers(AudioNoise* voice, int32_t queueIndex, bool shutdown);
// Tick work: every play queue's voice gives back what it played.
void Audio_UnqueuePlayedQueueBuffers();
