#pragma once
// The -record / -playback frame file: one fixed-size record of the frame's
// input per frame, little-endian, no header.
#include <cstddef>
#include <cstdint>

struct InputState;

constexpr size_t INPUT_FRAME_RECORD_SIZE = 5146;

// Opens the file the command line names (playback wins over recording);
// closes one that is already open first.
void IO_FrameFileOpen();
void IO_FrameFileClose();
bool IO_FrameFilePlaying();
bool IO_FrameFileRecording();
// Replays the next record over the frame's input; false once the file has
// ended (a short record ends it too), after which nothing more is read.
bool IO_ReadFrameRecord();
void IO_WriteFrameRecord();

// The record's byte form, shared with the tools that make frame files.
void InputFrame_Encode(const InputState& in, uint8_t* record);
void InputFrame_Decode(const uint8_t* record, InputState& in);
