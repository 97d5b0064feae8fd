#pragma once
// The engine started for sound tests on a device without a thread: the test
// clock moves by hand, and each frame renders one 60 Hz tick of output
// (800 frames at 48 kHz) and then ticks the engine, as the runner would.
#include "ZZAL/src/ALCdevice.h"
#include "ZZAL/src/Audio_Voices.h"
#include <cstdint>
#include <string>
#include <vector>

class SoundTestEngine {
public:
    SoundTestEngine();
    ~SoundTestEngine();

    // The engine shut down as the end of a game shuts it down, and started
    // again as the next game (the runner's next pass) starts it.
    void Stop();
    void Start();

    // One frame: the clock moves 1/60 s, a block is mixed, the engine ticks.
    void Frame();
    std::vector<float>& LastBlock() { return block_; }
    int64_t Now() const;
    // Every finished-instance event ready now, as "id asset stopped".
    std::vector<std::string> PopEvents();

private:
    ALCdevice_struct device_;
    ALCcontext_struct* context_ = nullptr;
    bool running_ = false;
    std::vector<float> block_;
};

// A data block as the runner attaches it: a uint32 length, then a WAV image
// of `frames` frames of 16-bit PCM holding `value` in every sample.
std::vector<uint8_t> WavBlock(int32_t frames, int32_t channels = 1, int32_t rate = 48000, int16_t value = 8000);

// Registers a game sound and returns its index (-1 on failure).
int32_t RegisterSound(const char* name, int32_t kind, int32_t group, int32_t dataIndex, float duration);
// A WAV game sound of group 0 ready to play: the group is made when
// missing, the block attached and the sound prepared (as the engine's
// start does for group 0). The block must outlive the sound.
int32_t ReadySound(const char* name, const std::vector<uint8_t>& block, float duration);
// A plain play request for the sound.
AudioPlayRequest PlainRequest(int32_t sound, double priority = 0.0);
// Plays it; the instance id or -1.
int32_t Play(const AudioPlayRequest& request);
// The state of the voice's source (ZZAL_PLAYING and so on) for an instance's voice slot.
int32_t SourceStateOfSlot(int32_t slot);
// The gain last set on the source of that voice slot.
float SourceGainOfSlot(int32_t slot);
