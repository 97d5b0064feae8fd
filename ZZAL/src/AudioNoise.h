#pragma once
// Voices: one playing instance of an asset on one core source, and the
// engine's array of them. Main thread only.
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/AudioFader.h"
#include "ZZAL/src/AudioVoiceIndex.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/OggSound.h"
#include <cstdint>
#include <memory>
#include <vector>

struct AudioEmitter;

// The priority of a voice in a deferred stop: the first to be stolen.
constexpr float kAudioStoppingPriority = -1000000000.0f;

// The source slot, loop flag and points, start offset and listener mask are
// the part the Ogg manager reads (OggVoice).
struct AudioNoise : OggVoice {
    AudioNoise();

    bool InDeferredStop() const { return stopCounter != 0; }
    // Active, no deferred stop and a source: the voice takes controls.
    bool Controllable() const { return active && !InDeferredStop() && sourceSlot >= 0; }
    // Every control and query of a voice asks for these two: no call.
    uint32_t SourceName() const {
        if (!g_AudioSourceNames || sourceSlot < 0 || sourceSlot >= g_AudioConfig.sourceCount) return 0;
        return g_AudioSourceNames[sourceSlot];
    }
    AudioAsset* Asset() const { return Audio_FindAsset(assetIndex); }
    // ((asset gain x voice gain) x emitter gain) x group gain.
    float EffectiveGain() const;
    // (asset pitch x voice pitch) x emitter pitch.
    float EffectivePitch() const;
    // The voice's start offset, or the asset's start position for -1.
    float EffectiveStartOffset() const;

    // The id, asset and activity change only through the voice index's
    // setters (AudioVoiceIndex.h).
    bool active = false;
    int32_t stopCounter = 0;
    bool onOggManager = false;
    bool stopping = false;
    int32_t instanceId = 0;
    int32_t assetIndex = 0;
    float priority = 1.0f;
    AudioFader gain{1.0f};
    float pitch = 1.0f;
    AudioEmitter* emitter = nullptr;
};

extern std::vector<std::unique_ptr<AudioNoise>> g_AudioVoices;

// The first voice that is active, has no deferred stop and carries the id.
// Ids are never handed out twice, so the voice of the id is the only one.
inline AudioNoise* Audio_FindInstance(int32_t instanceId) {
    AudioNoise* voice = AudioVoiceIndex_FindInstance(instanceId);
    return voice && voice->active && !voice->InDeferredStop() ? voice : nullptr;
}
inline bool Audio_IsInstanceId(int32_t index) { return index >= g_AudioConfig.firstInstanceId; }
