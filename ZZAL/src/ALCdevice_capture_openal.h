#pragma once
// A microphone through the system OpenAL library's capture functions: a
// thread moves blocks of 1024 mono 16-bit samples at 16000 Hz from the
// system device into a ring that the main thread reads.
#include "ZZAL/src/ALCdevice.h"
#include "ZZAL/src/AudioCaptureRing.h"
#include "ZZAL/src/AudioDeviceThread.h"
#include <AL/alc.h>
#include <atomic>

struct ALCdevice_capture_openal : ALCdevice_struct {
    explicit ALCdevice_capture_openal(ALCdevice* system);
    ~ALCdevice_capture_openal() override;
    void OpenCapture(int32_t rate, int32_t size) override;  // the ring and the capture thread
    void CloseCapture() override;
    void StartCapture() override;
    void StopCapture() override;
    void CaptureSamples(void* buffer, int32_t count) override;
    int32_t AvailableSamples() override;

    ALCdevice* system;  // the system capture device
    AudioDeviceThread poll;
    AudioCaptureRing ring;
    std::atomic<bool> capturing{false};
    bool open = false;
};

// One polling round of the capture thread: when at least 1024 samples wait
// in the system device, exactly 1024 move into the ring (the rest wait for
// the next round).
void AudioCapture_MoveBlock(ALCdevice_capture_openal& device);
