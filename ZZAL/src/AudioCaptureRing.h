#pragma once
// The byte ring between a capture device's thread (the one writer) and the
// main thread (the one reader). One byte of the capacity always stays
// unused, so a ring holds at most capacity - 1 bytes; a write stores only
// what fits and a read gives only what is there.
#include "ZZAL/src/AudioMutex.h"
#include <cstdint>

struct AudioCaptureRing {
    AudioMutex mutex;
    uint8_t* storage = nullptr;  // from the engine allocator
    uint64_t capacity = 0;
    int32_t readIndex = 0;
    int32_t writeIndex = 0;
};

// False when the storage cannot be allocated (the ring then holds nothing).
bool AudioCaptureRing_Init(AudioCaptureRing& ring, uint64_t capacity);
void AudioCaptureRing_Free(AudioCaptureRing& ring);
uint64_t AudioCaptureRing_Available(AudioCaptureRing& ring);
uint64_t AudioCaptureRing_FreeSpace(AudioCaptureRing& ring);
// Each returns the bytes moved.
uint64_t AudioCaptureRing_Write(AudioCaptureRing& ring, const void* bytes, uint64_t length);
uint64_t AudioCaptureRing_Read(AudioCaptureRing& ring, void* destination, uint64_t length);
