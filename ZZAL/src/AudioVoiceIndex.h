#pragma once
// The voices by sound-instance id, and the active voices by asset index: the
// controls and queries of one instance or one asset find their voices
// without a walk of every voice. A voice's id, asset and activity change only
// through the setters here, which keep both in step. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

struct AudioNoise;

// Gives the voice a new instance id.
void AudioVoiceIndex_SetInstanceId(AudioNoise* voice, int32_t instanceId);
// Sets the voice's asset index and whether it is active.
void AudioVoiceIndex_SetPlaying(AudioNoise* voice, int32_t assetIndex, bool active);
// The table from instance id to voice: open addressing, a power of two
// long, at most a quarter full; id 0 marks an empty entry (ids start at
// 400001). Only the setters above change it; it is here for the lookup
// below, which every query and control of an instance id makes.
struct AudioInstanceEntry {
    int32_t id = 0;
    AudioNoise* voice = nullptr;
};
extern std::vector<AudioInstanceEntry> g_AudioInstances;
// Multiplicative hashing: live ids are runs of consecutive numbers, which
// the low bits alone would pile into one long probe run.
inline size_t AudioVoiceIndex_Home(int32_t id, size_t mask) {
    return (static_cast<uint32_t>(id) * 2654435769u >> 8) & mask;
}
// The voice whose current id this is (active or not), or null.
inline AudioNoise* AudioVoiceIndex_FindInstance(int32_t instanceId) {
    const auto& table = g_AudioInstances;
    if (instanceId == 0 || table.empty()) return nullptr;
    const size_t mask = table.size() - 1;
    for (size_t at = AudioVoiceIndex_Home(instanceId, mask);; at = (at + 1) & mask) {
        if (table[at].id == instanceId) return table[at].voice;
        if (table[at].id == 0) return nullptr;
    }
}
// The active voices of an asset index, in voice-slot order. Starting or
// ending a voice changes the list.
const std::vector<AudioNoise*>& AudioVoiceIndex_ActiveOfAsset(int32_t assetIndex);
// Every voice is gone.
void AudioVoiceIndex_Clear();
