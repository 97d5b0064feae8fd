// The voice record, its derived gain, pitch and offset, and instance lookup.
#include "ZZAL/src/AudioNoise.h"
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/AudioEmitter.h"
#include "ZZAL/src/AudioGroup.h"
#include "ZZAL/src/AudioVoiceIndex.h"
#include "ZZAL/src/Audio_Main.h"

std::vector<std::unique_ptr<AudioNoise>> g_AudioVoices;

AudioNoise::AudioNoise() { listenerMask = g_AudioConfig.defaultListenerMask; }

uint32_t AudioNoise::SourceName() const {
    if (!g_AudioSourceNames || sourceSlot < 0 || sourceSlot >= g_AudioConfig.sourceCount) return 0;
    return g_AudioSourceNames[sourceSlot];
}

AudioAsset* AudioNoise::Asset() const { return Audio_FindAsset(assetIndex); }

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
    if (startOffset != -1.0f) return startOffset;
    AudioAsset* asset = Asset();
    return asset ? asset->startPosition : 0.0f;
}

// Ids are never handed out twice, so the voice of the id is the only one.
AudioNoise* Audio_FindInstance(int32_t instanceId) {
    AudioNoise* voice = AudioVoiceIndex_FindInstance(instanceId);
    return voice && voice->active && !voice->InDeferredStop() ? voice : nullptr;
}

