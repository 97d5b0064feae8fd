// The voice index: an open-addressed table from instance id to voice, and a
// list of active voices per asset index.
#include "ZZAL/src/AudioVoiceIndex.h"
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/AudioNoise.h"
#include <algorithm>
#include <map>

namespace {

// 0 marks an empty entry (ids start at 400001).
struct InstanceEntry {
    int32_t id = 0;
    AudioNoise* voice = nullptr;
};

std::vector<InstanceEntry> g_instances;  // a power of two long, at most a quarter full
size_t g_instanceCount = 0;

// Multiplicative hashing: live ids are runs of consecutive numbers, which
// the low bits alone would pile into one long probe run.
size_t Home(int32_t id, size_t mask) { return (static_cast<uint32_t>(id) * 2654435769u >> 8) & mask; }

void PlaceInstance(int32_t id, AudioNoise* voice) {
    const size_t mask = g_instances.size() - 1;
    size_t at = Home(id, mask);
    while (g_instances[at].id != 0) at = (at + 1) & mask;
    g_instances[at] = {id, voice};
}

void AddInstance(int32_t id, AudioNoise* voice) {
    if ((g_instanceCount + 1) * 4 > g_instances.size()) {
        std::vector<InstanceEntry> old = std::move(g_instances);
        g_instances.assign(std::max<size_t>(64, old.size() * 2), InstanceEntry{});
        for (const InstanceEntry& entry : old)
            if (entry.id != 0) PlaceInstance(entry.id, entry.voice);
    }
    PlaceInstance(id, voice);
    ++g_instanceCount;
}

// Removes the id and moves back the entries of its probe run behind it, so
// that every lookup still meets its entry before an empty one.
void RemoveInstance(int32_t id) {
    if (g_instances.empty()) return;
    const size_t mask = g_instances.size() - 1;
    size_t hole = Home(id, mask);
    while (g_instances[hole].id != id) {
        if (g_instances[hole].id == 0) return;
        hole = (hole + 1) & mask;
    }
    for (size_t next = (hole + 1) & mask; g_instances[next].id != 0; next = (next + 1) & mask) {
        const size_t home = Home(g_instances[next].id, mask);
        // The entry may move into the hole unless its home lies after the hole, up to the entry.
        const bool stays = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (stays) continue;
        g_instances[hole] = g_instances[next];
        hole = next;
    }
    g_instances[hole] = InstanceEntry{};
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

AudioNoise* AudioVoiceIndex_FindInstance(int32_t instanceId) {
    if (instanceId == 0 || g_instances.empty()) return nullptr;
    const size_t mask = g_instances.size() - 1;
    for (size_t at = Home(instanceId, mask);; at = (at + 1) & mask) {
        if (g_instances[at].id == instanceId) return g_instances[at].voice;
        if (g_instances[at].id == 0) return nullptr;
    }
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
    g_instances.clear();
    g_instanceCount = 0;
    for (auto& table : g_activeByAsset) table.clear();
    g_activeByOtherIndex.clear();
}
