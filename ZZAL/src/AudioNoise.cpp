// The voice record and its derived gain, pitch and offset.
#include "ZZAL/src/AudioNoise.h"
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/AudioEmitter.h"
#include "ZZAL/src/AudioGroup.h"
#include "ZZAL/src/AudioVoiceIndex.h"
#include "ZZAL/src/Audio_Main.h"

// Combines the settings of a voice with those of its asset, emitter and group. A missing one
// counts as 1, which leaves the product unchanged.
std::vector<std::unique_ptr<AudioNoise>> g_AudioVoices;

AudioNoise::AudioNoise() { listenerMask = g_AudioConfig.defaultListenerMask; }

// Asset 0.5, voice 0.8, no emitter and group 0.5 give 0.2; a single 0 silences the voice.
float AudioNoise::EffectiveGain() const {
    AudioAsset* asset = Asset();
    float assetGain = asset ? asset->gain.Get() : 1.0f;
    float emitterGain = emitter ? emitter->gain : 1.0f;
    AudioGroup* group = asset ? g_AudioGroups.Find(asset->groupId) : nullptr;
    float groupGain = group ? group->GetGain() : 1.0f;
    return assetGain * gain.Get() * emitterGain * groupGain;
}

float AudioNoise::EffectivePitch() const {
    AudioAsset* asset = Asset();
    float assetPitch = asset ? asset->pitch : 1.0f;
    float emitterPitch = emitter ? emitter->pitch : 1.0f;
    return assetPitch * pitch * emitterPitch;
}

float AudioNoise::EffectiveStartOffset() const {
    // Exactly -1 means not set, so an offset of 0 is kept and overrides the asset's start
    // position.
    if (startOffset != -1.0f) return startOffset;
    AudioAsset* asset = Asset();
    return asset ? asset->startPosition : 0.0f;
}

