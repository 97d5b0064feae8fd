#pragma once
// An engine without a sound system for tests: a stereo device of the base
// kind with its panning set up, a current context on it, a mixer, and a
// steady clock the test moves by hand.
#include "ZZAL/src/ALCdevice.h"
#include "ZZAL/src/AudioMixer.h"
#include "ZZAL/src/ZZALCore.h"
#include <cstdint>
#include <memory>
#include <vector>

class AudioTestEngine {
public:
    explicit AudioTestEngine(int32_t deviceFormat = ZZAL_FORMAT_STEREO_FLOAT32, int32_t frequency = 48000);
    ~AudioTestEngine();

    ALCdevice_struct& Device() { return device_; }
    ALCcontext_struct& Context() { return *context_; }
    AudioMixer& Mixer() { return *mixer_; }

    // A buffer of the given format over `bytes`, which the test keeps alive.
    uint32_t Buffer(int32_t format, const void* bytes, int32_t size, int32_t frequency);
    uint32_t Source();
    // The source plays from the current tick time.
    void Play(uint32_t source) { zzalSourcePlay(source); }

    // Moves the test clock; it starts at 1 s.
    static void SetNow(int64_t timeNs);
    static int64_t Now();

    // One block: mixed into `out` (stereo floats), then the sources advance.
    std::vector<float> Render(int32_t frames);

private:
    ALCdevice_struct device_;
    ALCcontext_struct* context_;
    std::unique_ptr<AudioMixer> mixer_;
};

// Interleaved 16-bit samples as bytes for a buffer.
std::vector<int16_t> Pcm16(std::initializer_list<int> samples);
