#pragma once
// The output or capture device the core renders to: the fields every device
// sets at construction and the panning set-up fills, and the operations each
// kind of device overrides (the base ones do nothing).
#include "ZZAL/src/ZZALTypes.h"
#include <atomic>
#include <cstdint>

constexpr int ZZAL_PANNING_ROWS = 512;

struct ALCdevice_struct {
    int32_t format = ZZAL_FORMAT_STEREO16;
    int32_t frequency = 48000;
    int32_t updateSize = 1600;  // frames per block of a timer-driven device
    int32_t listenerMask = 1;
    int32_t channelCount = 2;
    int32_t channelSpeakers[ZZAL_SPEAKER_SLOTS] = {};
    float panning[ZZAL_PANNING_ROWS][ZZAL_SPEAKER_SLOTS] = {};
    // Catch-up request: set by a device that replaces an earlier one and
    // when the sound server moves the stream; read on the device's thread.
    std::atomic<bool> resync{false};

    ALCdevice_struct() = default;
    ALCdevice_struct(const ALCdevice_struct&) = delete;
    ALCdevice_struct& operator=(const ALCdevice_struct&) = delete;
    virtual ~ALCdevice_struct() = default;
    virtual void SetChannelOrder() {}
    virtual void OpenPlayback(const char*) {}
    virtual void ClosePlayback() {}
    virtual void ResetPlayback() {}
    virtual void StartPlayback() {}
    virtual void StopPlayback() {}
    virtual void Pause() {}
    virtual void Resume() {}
    virtual void OpenCapture(int32_t, int32_t) {}
    virtual void CloseCapture() {}
    virtual void StartCapture() {}
    virtual void StopCapture() {}
    virtual void CaptureSamples(void*, int32_t) {}
    virtual int32_t AvailableSamples() { return 0; }
};
