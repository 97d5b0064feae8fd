#pragma once
// Emitters: points in the world that voices play on, each feeding a mixer
// bus, and the engine's array of them. Main thread only.
#include "ZZAL/src/AudioMixer.h"
#include <cstdint>
#include <memory>
#include <vector>

struct AudioNoise;

struct AudioEmitter : MixerEmitter {
    AudioEmitter();
    // Back to the values of a new emitter; the voice list is emptied.
    void Reset();
    // The first null slot or slot of an inactive voice, else appended.
    void AddVoice(AudioNoise* voice);
    // The voice's slot becomes null and the voice forgets the emitter.
    void RemoveVoice(AudioNoise* voice);
    // Every voice of the list feeds the bus.
    void SetBus(MixerBus* newBus);

    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    bool active = false;
    float falloffReference = 100.0f;
    float falloffMaximum = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    int32_t listenerMask;
    std::vector<AudioNoise*> voices;
};

extern std::vector<std::unique_ptr<AudioEmitter>> g_AudioEmitters;

// The active emitter of that index, or null; an index past the array logs.
AudioEmitter* Audio_FindEmitter(int32_t index);
// The core's distance model of a falloff model number, -1 (logged) outside 0..8.
int32_t Audio_FalloffCoreModel(int32_t model);
// The falloff model number given to positional voices; survives a shutdown.
int32_t Audio_CurrentFalloffModel();
void Audio_SetCurrentFalloffModel(int32_t model);
// Per tick: every voice of an active emitter takes its position and velocity.
void Audio_UpdateEmitterVoices();
void Audio_FreeEmitters();
