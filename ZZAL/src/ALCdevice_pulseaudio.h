#pragma once
// The preferred output: a float stereo 48000 Hz playback stream on the
// process-wide PulseAudio connection, mixed in the stream's write callback
// on PulseAudio's own main-loop thread.
#include "ZZAL/src/ALCdevice.h"
#include "ZZAL/src/PulseConnection.h"

struct ALCdevice_pulseaudio : ALCdevice_struct {
    // Without a ready connection the core's error becomes 0xA004, so the
    // device chain moves on.
    ALCdevice_pulseaudio();
    ~ALCdevice_pulseaudio() override;
    void StartPlayback() override;  // opens the stream
    void StopPlayback() override;   // closes it
    void Pause() override { StopPlayback(); }
    void Resume() override { StartPlayback(); }

    PulseConnection* connection = nullptr;
    pa_stream* stream = nullptr;
};
