#pragma once
// Playable sounds: one record per asset in four tables addressed by one
// index, whose hundred-thousands digit picks the table (0 game sounds, 1
// buffer sounds, 2 play queues, 3 streams). Main thread only, except the
// preparation that an audio group's load thread runs.
#include "ZZAL/src/AudioFader.h"
#include "ZZAL/src/OggSound.h"
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct AudioNoise;

constexpr int32_t kAudioBufferSoundBase = 100000;
constexpr int32_t kAudioQueueBase = 200000;
constexpr int32_t kAudioStreamBase = 300000;

// The name, file path, Ogg image, streamed flag, start position and the
// stream's format are the part the Ogg manager reads (OggSound).
struct AudioAsset : OggSound {
    AudioAsset() = default;
    ~AudioAsset() override;  // deletes its core buffer; the data block is the runner's
    AudioAsset(const AudioAsset&) = delete;
    AudioAsset& operator=(const AudioAsset&) = delete;

    // The Ogg manager plays it, from disk or from memory.
    bool PlayedByOgg() const { return streamed || compressed; }
    // Builds the core buffer from the attached data block.
    void Prepare();
    void FreeALBuffer();
    int32_t GetSampleRate();
    int32_t GetNumChannels();
    float MixGain() const override { return gain.Get(); }

    AudioFader gain{1.0f};
    float pitch = 1.0f;
    double loopStart = 0.0;
    double loopEnd = 0.0;  // 0: the end of the sound
    const uint8_t* dataBlock = nullptr;  // a uint32 byte length, then the image
    int32_t userValue = 0;
    int32_t groupDataIndex = 0;
    int32_t buffer = -1;
    bool compressed = false;
    bool decompressOnLoad = false;
    bool freed = false;
    int32_t groupId = 0;
    int32_t queueFormat = 0;
    int32_t queueLayout = 0;
    AudioNoise* queueVoice = nullptr;
    bool isPlayQueue = false;
    bool queueEvents = false;
};

struct AudioAssetTables {
    std::vector<std::unique_ptr<AudioAsset>> sounds;
    std::vector<std::string> names;  // parallel to the game sounds
    std::unordered_map<std::string, int32_t> nameMap;
    std::vector<std::unique_ptr<AudioAsset>> bufferSounds;
    std::vector<std::unique_ptr<AudioAsset>> queues;
    std::vector<std::unique_ptr<AudioAsset>> streams;
};

extern AudioAssetTables g_AudioAssets;

// The asset of any index, or null (see the index rule above; quotients of 4
// and more fall back to the game sounds). Every control and query of a voice
// asks for its asset, so a game sound inside its table is found without a call.
AudioAsset* Audio_FindAssetOutOfLine(int32_t index);
inline AudioAsset* Audio_FindAsset(int32_t index) {
    const auto& sounds = g_AudioAssets.sounds;
    if (index >= 0 && index < kAudioBufferSoundBase && static_cast<size_t>(index) < sounds.size())
        return sounds[static_cast<size_t>(index)].get();
    return Audio_FindAssetOutOfLine(index);
}
inline bool Audio_IsQueueIndex(int32_t index) { return index >= kAudioQueueBase && index < kAudioStreamBase; }
// The first null slot of a table, or its length.
size_t Audio_FreeSlot(const std::vector<std::unique_ptr<AudioAsset>>& table);
// Frees every record of the four tables and the names.
void Audio_FreeAllAssets();
