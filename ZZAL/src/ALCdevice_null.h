#pragma once
// The silent output of last resort: a timer thread mixes a block of 1600
// frames whenever that much real time has passed and throws it away, so
// sounds still start, advance and finish on time.
#include "ZZAL/src/ALCdevice.h"
#include "ZZAL/src/AudioDeviceThread.h"

struct ALCdevice_null : ALCdevice_struct {
    ALCdevice_null();
    ~ALCdevice_null() override;
    void StartPlayback() override;
    void StopPlayback() override;

    AudioDeviceThread timer;
    uint8_t* block = nullptr;  // channels x bytes per sample x update size, from the engine allocator
};
