#pragma once
// The readers of the game file's audio chunks, and the loading of an audio
// group's file. With -noaudio each reader registers nothing and answers false.
#include <cstdint>

#include "Files/Runner/GameImage.h"

// SOND and AGRP bodies (the bytes after the chunk's tag and size); their
// offsets count from the start of the game image.
bool Audio_LoadSoundChunk(const uint8_t* body, uint32_t size);
bool Audio_LoadAudioGroupChunk(const uint8_t* body, uint32_t size);
// An AUDO body at bodyOffset of a file whose offsets count from its start:
// every block is attached to the sound of that group and data index. False
// (reported as damage) when a block does not lie inside the file.
bool Audio_LoadAudioChunk(ByteRange file, uint64_t bodyOffset, int32_t group);
