// Finding the voices of an instance id or an asset while voices start, end,
// are stopped and stolen over many frames: what the queries answer must be
// what a walk of every voice finds (an instance is the active voice without
// a deferred stop that carries the id; an asset plays while one of its
// active voices does).
#include "SoundTestEngine.h"
#include "ZZAL/src/AudioNoise.h"
#include "ZZAL/src/Audio_VoiceControls.h"
#include "ZZAL/src/Audio_Voices.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace voice_lookup_test {

bool WalkFindsInstance(int32_t id) {
    for (const auto& voice : g_AudioVoices)
        if (voice->active && !voice->InDeferredStop() && voice->instanceId == id) return true;
    return false;
}

bool WalkFindsAssetPlaying(int32_t asset) {
    for (const auto& voice : g_AudioVoices)
        if (voice->assetIndex == asset && !voice->InDeferredStop() && Audio_NoiseIsPlaying(voice.get())) return true;
    return false;
}

TEST(VoiceLookup, InstancesAndAssetsAreFoundAsAWalkOfEveryVoiceFindsThem) {
    SoundTestEngine engine;
    const std::vector<uint8_t> longBlock = WavBlock(48000 * 10);
    const std::vector<uint8_t> shortBlock = WavBlock(4800);
    const std::vector<int32_t> sounds = {ReadySound("long", longBlock, 10.0f), ReadySound("short", shortBlock, 0.1f),
                                         ReadySound("other", shortBlock, 0.1f)};
    std::vector<int32_t> ids;
    // 40 frames of 20 plays each: the 128 voices fill, deferred stops free
    // them, the short sounds end by themselves and the rest are stolen.
    for (int frame = 0; frame < 40; ++frame) {
        for (int i = 0; i < 20; ++i) {
            const int32_t sound = sounds[static_cast<size_t>((frame + i) % 3)];
            const int32_t id = Play(PlainRequest(sound, (i % 4) * 0.5));
            if (id != -1) ids.push_back(id);
            if (i % 5 == 0 && !ids.empty()) ZZAL_AudioStop(ids[ids.size() / 2]);
        }
        if (frame % 10 == 9) ZZAL_AudioStop(sounds[0]);
        engine.Frame();
        engine.PopEvents();
        for (int32_t id : ids) {
            int32_t asset = -1;
            const bool found = ZZAL_AudioGetAsset(id, &asset) == 0;
            ASSERT_EQ(found, WalkFindsInstance(id)) << "instance " << id << " in frame " << frame;
        }
        for (int32_t sound : sounds) {
            bool playing = false;
            ASSERT_EQ(ZZAL_AudioIsPlaying(sound, &playing), 0);
            ASSERT_EQ(playing, WalkFindsAssetPlaying(sound)) << "sound " << sound << " in frame " << frame;
        }
    }
    EXPECT_GT(ids.size(), 500u);
}

}  // namespace voice_lookup_test
