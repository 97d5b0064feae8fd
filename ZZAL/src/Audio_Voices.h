#pragma once
// Playing sounds as voices: the play request, the choice of a voice (with
// stealing by priority), its start, immediate and deferred stops, and the
// events of finished instances. Main thread only.
#include "ZZAL/src/AudioVoiceEventTracker.h"
#include <cstdint>

struct AudioAsset;
struct AudioEmitter;
struct AudioNoise;

// The runner's play request.
struct AudioPlayRequest {
    uint32_t kind = 0;  // 0 plain, 1 at a position, 2 on an emitter
    int32_t sound = -1;
    double priority = 0.0;
    bool loop = false;
    double gain = 1.0;
    double offset = -1.0;  // seconds; -1: the asset's start position
    double pitch = 1.0;
    uint32_t listenerMask = 1;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float falloffRef = 0.0f;
    float falloffMax = 0.0f;
    float falloffFactor = 1.0f;
    int32_t emitter = -1;
};

// The request narrowed and resolved.
struct AudioPlayParams {
    uint32_t kind = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float falloffReference = 0.0f;
    float falloffMaximum = 0.0f;
    float falloffFactor = 1.0f;
    AudioAsset* asset = nullptr;
    int32_t assetIndex = 0;
    AudioEmitter* emitter = nullptr;
    int32_t emitterIndex = -1;
    float priority = 0.0f;
    bool loop = false;
    float gain = 1.0f;
    float offset = -1.0f;
    float pitch = 1.0f;
    int32_t listenerMask = 1;
};

// The id the next play receives; it survives a shutdown. At the int32 top
// plays are refused rather than wrap into the asset indices.
extern int32_t g_AudioNextInstanceId;

int32_t ZZAL_AudioPlay(const AudioPlayRequest* request, int32_t* outInstanceId);
int32_t ZZAL_AudioStop(int32_t index);
int32_t ZZAL_EngineStopAll(bool immediate);
int32_t ZZAL_PopStoppedEvent(AudioStoppedEvent* out);

AudioNoise* Audio_GetSoundSourceToPlay(int32_t assetIndex, float priority);
// Takes a new instance id and configures the voice's source.
void Audio_SetUpNoise(AudioNoise* voice, const AudioPlayParams& params);
bool Audio_StartSoundNoise(AudioNoise* voice);
void Audio_StopSoundNoise(AudioNoise* voice, bool immediate);
void Audio_SetNoiseInactive(AudioNoise* voice);
// Deferred stop of the voice unless one already runs.
void Audio_StopInstance(int32_t instanceId);

// Tick work: voices whose source stopped by itself become free.
void Audio_ReclaimStoppedVoices();
// Tick work: deferred stops advance; other voices get their gain pushed.
void Audio_UpdateVoiceGains();
// Tick work: voices whose Ogg stream has ended or failed become free, and
// sync groups whose thread gave up are destroyed.
void Audio_UpdateOggVoices();
// Frees every voice; play queues forget the voices they had reserved.
void Audio_FreeVoices();
