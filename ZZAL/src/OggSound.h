#pragma once
// What the Ogg manager reads of a sound asset and of a voice. The asset and
// voice records derive from these, so the decoder sees only the fields it
// needs and fills in the stream's format itself.
#include <atomic>
#include <cstdint>
#include <string>

struct OggSound {
    virtual ~OggSound() = default;
    // The gain a sync group mixes the sound with (main thread only).
    virtual float MixGain() const { return 1.0f; }

    std::string name;
    std::string filePath;               // streamed sounds: the file played
    const uint8_t* oggImage = nullptr;  // sounds kept compressed in memory
    int32_t oggImageLength = 0;
    bool streamed = false;      // read from the file path while it plays
    float startPosition = 0.0f;  // seconds at which new voices start

    // Written by a decoder thread when it opens the stream, read by the main
    // thread at any time.
    std::atomic<int32_t> sampleRate{0};
    std::atomic<int32_t> channels{1};
    std::atomic<float> duration{-1.0f};  // seconds; -1 unknown
};

struct OggVoice {
    int32_t sourceSlot = -1;  // also the voice's decoder channel index
    bool loop = false;
    float startOffset = 0.0f;  // seconds; exactly -1 takes the asset's start position
    int32_t listenerMask = 1;
    double loopStart = 0.0;  // seconds
    double loopEnd = 0.0;    // seconds; 0 is the end of the sound
};
