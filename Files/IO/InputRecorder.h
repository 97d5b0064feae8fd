#pragma once
// The input recorder: scripts record the frame's input into a buffer, save it
// zlib-compressed, and later load it and replay it over live input. A
// recording starts with the random generator's state, so a replay draws the
// same numbers. Every refusal is a console message.
#include <cstddef>
#include <cstdint>

// What a recording holds per frame (bits of its flags): device 0's mouse,
// all ten devices (taking precedence), the keyboard.
constexpr int32_t RECORD_SYSTEM_MOUSE = 1;
constexpr int32_t RECORD_ALL_DEVICES = 2;
constexpr int32_t RECORD_KEYBOARD = 4;
constexpr int32_t RECORDING_VERSION = 20817;
// The most a loaded recording may inflate to.
constexpr size_t RECORDING_INFLATED_LIMIT = size_t{512} << 20;

void IO_RecordStart(int32_t flags);
void IO_RecordSave(const char* fileName);
void IO_PlaybackLoad(const char* fileName);
// The same for a stream already inflated (a memory-manager block the
// recorder takes over).
void IO_PlaybackLoadStream(uint8_t* stream, size_t size);
void IO_PlaybackStart();
// Called at the end of each poll: one frame appended or replayed.
void IO_RecordFrame();
void IO_PlaybackFrame();
bool IO_Recording();
bool IO_PlayingBack();
// Back to a recorder that neither records nor plays, its buffers freed.
void IO_RecorderReset();

// Inflates a zlib stream into a new memory-manager block (the caller frees
// it); null when the stream is damaged or would inflate past the limit.
uint8_t* IO_InflateRecording(const uint8_t* data, size_t size, size_t limit, size_t* outSize);
