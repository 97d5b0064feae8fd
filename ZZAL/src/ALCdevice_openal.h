#pragma once
// The fallback output through the system's OpenAL library: a feed thread
// keeps up to four blocks of 800 frames of 16-bit stereo queued on one
// system source, and the default-sink watch asks for a device switch when
// PulseAudio's default output changes.
#include "ZZAL/src/ALCdevice.h"
#include "ZZAL/src/AudioDeviceThread.h"
#include "ZZAL/src/DefaultSinkWatch.h"

struct ALCdevice_openal : ALCdevice_struct {
    ALCdevice_openal();
    ~ALCdevice_openal() override;
    void OpenPlayback(const char* name) override;  // the system's default device and a context on it
    void ClosePlayback() override;
    void StartPlayback() override;  // buffers, source and the feed thread
    void StopPlayback() override;

    AudioDeviceThread feed;
    DefaultSinkWatch watch;
};
