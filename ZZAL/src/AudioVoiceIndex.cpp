// The voice index: an open-addressed table from instance id to voice, and a
// list of active voices per asset index.
#include "ZZAL/src/AudioVoiceIndex.h"
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/AudioNoise.h"
#include <algorithm>
#include <map>

std::vector<AudioInstanceEntry> g_AudioInstances;

namespace {

size_t g_instanceCount = 0;

void PlaceInstance(int32_t id, AudioNoise* voice) {
    const size_t mask = g_AudioInstances.size() - 1;
    size_t at = AudioVoiceIndex_Home(id, mask);
    while (g_AudioInstances[at].id != 0) at = (at + 1) & mask;
    g_AudioInstances[at] = {id, voice};
}

void AddInstance(int32_t id, AudioNoise* voice) {
    if ((g_instanceCount + 1) * 4 > g_AudioInstances.size()) {
        std::vector<AudioInstanceEntry> old = std::move(g_AudioInstances);
        g_AudioInstances.assign(std::max<size_t>(64, old.size() * 2), AudioInstanceEntry{});
        for (const AudioInstanceEntry& entry : old)
            if (entry.id != 0) PlaceInstance(entry.id, entry.voice);
    }
    PlaceInstance(id, voice);
    ++g_instanceCount;
}

// Removes the id and moves back the entries of its probe run behind it, so
// that every lookup still meets its entry before an empty one.
void RemoveInstance(int32_t id) {
    if (g_AudioInstances.empty()) return;
    const size_t mask = g_AudioInstances.size() - 1;
    size_t hole = AudioVoiceIndex_Home(id, mask);
    while (g_AudioInstances[hole].id != id) {
        if (g_AudioInstances[hole].id == 0) return;
        hole = (hole + 1) & mask;
    }
    for (size_t next = (hole + 1) & mask; g_AudioInstances[next].id != 0; next = (next + 1) & mask) {
        const size_t home = AudioVoiceIndex_Home(g_AudioInstances[next].id, mask);
        // The entry may move into the hole unless its home lies after the hole, up to the entry.
        const bool stays = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (stays) continue;
        g_AudioInstances[hole] = g_AudioInstances[next];
        hole = next;
    }
    g_AudioInstances[hole] = AudioInstanceEntry{};
    --g_instanceCount;
}

// Sound, buffer-sound, queue and stream indices by their table and slot;
// any other index a voice may carry in a map.
constexpr int32_t kAssetTables = 4;
std::vector<std::vector<AudioNoise*>> g_activeByAsset[kAssetTables];
std::map<int32_t, std::vector<AudioNoise*>> g_activeByOtherIndex;
const std::vector<AudioNoise*> kNoVoices;

std::vector<AudioNoise*>& ActiveList(int32_t assetIndex) {
    if (assetIndex < 0 || assetIndex >= kAssetTables * kAudioBufferSoundBase) return g_activeByOtherIndex[assetIndex];
    auto& table = g_activeByAsset[assetIndex / kAudioBufferSoundBase];
    const size_t slot = static_cast<size_t>(assetIndex % kAudioBufferSoundBase);
    if (table.size() <= slot) table.resize(slot + 1);
    return table[slot];
}

bool BySlot(const AudioNoise* a, const AudioNoise* b) { return a->sourceSlot < b->sourceSlot; }

}  // namespace

void AudioVoiceIndex_SetInstanceId(AudioNoise* voice, int32_t instanceId) {
    if (voice->instanceId != 0) RemoveInstance(voice->instanceId);
    voice->instanceId = instanceId;
    if (instanceId != 0) AddInstance(instanceId, voice);
}

void AudioVoiceIndex_SetPlaying(AudioNoise* voice, int32_t assetIndex, bool active) {
    if (voice->active) {
        std::vector<AudioNoise*>& list = ActiveList(voice->assetIndex);
        list.erase(std::remove(list.begin(), list.end(), voice), list.end());
    }
    voice->assetIndex = assetIndex;
    voice->active = active;
    if (!active) return;
    std::vector<AudioNoise*>& list = ActiveList(assetIndex);
    list.insert(std::upper_bound(list.begin(), list.end(), voice, BySlot), voice);
}

const std::vector<AudioNoise*>& AudioVoiceIndex_ActiveOfAsset(int32_t assetIndex) {
    if (assetIndex >= 0 && assetIndex < kAssetTables * kAudioBufferSoundBase) {
        const auto& table = g_activeByAsset[assetIndex / kAudioBufferSoundBase];
        const size_t slot = static_cast<size_t>(assetIndex % kAudioBufferSoundBase);
        return slot < table.size() ? table[slot] : kNoVoices;
    }
    auto found = g_activeByOtherIndex.find(assetIndex);
    return found != g_activeByOtherIndex.end() ? found->second : kNoVoices;
}

void AudioVoiceIndex_Clear() {
    g_AudioInstances.clear();
    g_instanceCount = 0;
    for (auto& table : g_activeByAsset) table.clear();
    g_activeByOtherIndex.clear();
}
