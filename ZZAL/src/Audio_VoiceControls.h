#pragma once
// Controls and queries of running voices and the defaults an asset gives
// its voices. Each takes an asset index (below the first instance id) or a
// sound-instance id. Main thread only.
#include <cstdint>

struct AudioNoise;

int32_t ZZAL_AudioPause(int32_t index);
int32_t ZZAL_AudioResume(int32_t index);
int32_t ZZAL_EnginePauseAll();
int32_t ZZAL_EngineResumeAll();

int32_t ZZAL_AudioSetGain(int32_t index, int32_t timeMs, float gain);
int32_t ZZAL_AudioGetGain(int32_t index, float* out);
int32_t ZZAL_AudioSetPitch(int32_t index, float pitch);
int32_t ZZAL_AudioGetPitch(int32_t index, float* out);
int32_t ZZAL_AudioSetListenerMask(int32_t index, int32_t mask);
int32_t ZZAL_AudioGetListenerMask(int32_t index, int32_t* out);

int32_t ZZAL_AudioGetLoop(int32_t index, bool* out);
int32_t ZZAL_AudioSetLoop(int32_t index, bool loop);
int32_t ZZAL_AudioGetLoopStart(int32_t index, double* out);
int32_t ZZAL_AudioSetLoopStart(int32_t index, double seconds);
int32_t ZZAL_AudioGetLoopEnd(int32_t index, double* out);
int32_t ZZAL_AudioSetLoopEnd(int32_t index, double seconds);

int32_t ZZAL_AudioSetPlaybackPosition(int32_t index, float seconds);
int32_t ZZAL_AudioGetPlaybackPosition(int32_t index, float* out);

int32_t ZZAL_AudioIsPlaying(int32_t index, bool* out);
int32_t ZZAL_AudioIsPaused(int32_t index, bool* out);
int32_t ZZAL_AudioExists(int32_t index, bool* out);
int32_t ZZAL_AudioGetAsset(int32_t instanceId, int32_t* out);

void Audio_PauseSoundNoise(AudioNoise* voice);
void Audio_ResumeSoundNoise(AudioNoise* voice);
// Active with its asset there, and either on the Ogg manager or with its
// source playing or paused.
bool Audio_NoiseIsPlaying(const AudioNoise* voice);
bool Audio_NoiseIsPaused(const AudioNoise* voice);
