#pragma once
// The voices by sound-instance id, and the active voices by asset index: the
// controls and queries of one instance or one asset find their voices
// without a walk of every voice. A voice's id, asset and activity change only
// through the setters here, which keep both in step. Main thread only.
#include <cstdint>
#include <vector>

struct AudioNoise;

// Gives the voice a new instance id.
void AudioVoiceIndex_SetInstanceId(AudioNoise* voice, int32_t instanceId);
// Sets the voice's asset index and whether it is active.
void AudioVoiceIndex_SetPlaying(AudioNoise* voice, int32_t assetIndex, bool active);
// The voice whose current id this is (active or not), or null.
AudioNoise* AudioVoiceIndex_FindInstance(int32_t instanceId);
// The active voices of an asset index, in voice-slot order. Starting or
// ending a voice changes the list.
const std::vector<AudioNoise*>& AudioVoiceIndex_ActiveOfAsset(int32_t assetIndex);
// Every voice is gone.
void AudioVoiceIndex_Clear();
