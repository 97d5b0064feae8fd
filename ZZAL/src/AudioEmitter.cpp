// The emitter record, its voice list, the emitter array and the falloff
// model numbers.
#include "ZZAL/src/AudioEmitter.h"
#include "ZZAL/src/AudioNoise.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALResult.h"
#include <algorithm>

// Entries are held by pointer, so growing the array does not move an emitter that others point to.
// The loops below use entries without a null test, so none may be empty.
std::vector<std::unique_ptr<AudioEmitter>> g_AudioEmitters;

AudioEmitter::AudioEmitter() : listenerMask(g_AudioConfig.defaultListenerMask) {}

// Leaves active and bus as they are; a caller that reuses the emitter has to deal with those
// itself.
void AudioEmitter::Reset() {
    std::fill(position, position + 3, 0.0f);
    std::fill(velocity, velocity + 3, 0.0f);
    falloffReference = 100.0f;
    falloffMaximum = 100000.0f;
    falloffFactor = 1.0f;
    gain = 1.0f;
    pitch = 1.0f;
    listenerMask = g_AudioConfig.defaultListenerMask;
    voices.clear();
}

void AudioEmitter::AddVoice(AudioNoise* voice) {
    for (AudioNoise*& slot : voices) {
        // Reusing slots keeps the list from growing with every sound played on a long-lived
        // emitter.
        if (!slot || !slot->active) {
            slot = voice;
            return;
        }
    }
    voices.push_back(voice);
}

void AudioEmitter::RemoveVoice(AudioNoise* voice) {
    // The slot is nulled and not erased, so every loop over the list has to skip nulls. The scan
    // runs to the end and so also clears a voice listed twice.
    for (AudioNoise*& slot : voices)
        if (slot == voice) slot = nullptr;
    voice->emitter = nullptr;
}

void AudioEmitter::SetBus(MixerBus* newBus) {
    bus = newBus;
    for (AudioNoise* voice : voices) {
        if (!voice) continue;
        zzalSourceSetBus(voice->SourceName(), newBus);
        ZZAL_CHECK_CORE("Setting source bus");
    }
}

AudioEmitter* Audio_FindEmitter(int32_t index) {
    // -1 means no emitter and stays silent; other bad indices are logged.
    if (index == -1) return nullptr;
    if (index < 0 || static_cast<size_t>(index) >= g_AudioEmitters.size()) {
        ZZAL_Log(ZZAL_LOG_WARNING, "Warning: Invalid audio emitter index (%d)\n", index);
        return nullptr;
    }
    AudioEmitter* emitter = g_AudioEmitters[static_cast<size_t>(index)].get();
    // An inactive emitter also gives null, but without a log line.
    return emitter->active ? emitter : nullptr;
}

namespace {

int32_t g_falloffModel = 0;

}  // namespace

int32_t Audio_CurrentFalloffModel() { return g_falloffModel; }

// Stored unchecked; Audio_FalloffCoreModel is what rejects a number outside the range.
void Audio_SetCurrentFalloffModel(int32_t model) { g_falloffModel = model; }

int32_t Audio_FalloffCoreModel(int32_t model) {
    if (model == 0) return 0;
    // Relies on the core numbering its eight models in a row from ZZAL_INVERSE_DISTANCE: model 3
    // becomes that value + 2.
    if (model >= 1 && model <= 8) return ZZAL_INVERSE_DISTANCE + (model - 1);
    ZZAL_Log(ZZAL_LOG_ERROR, "Audio falloff is an unknown model\n");
    return -1;
}

void Audio_UpdateEmitterVoices() {
    for (const auto& emitter : g_AudioEmitters) {
        // Voices of an inactive emitter keep the position and velocity their sources last had.
        if (!emitter->active) continue;
        for (AudioNoise* voice : emitter->voices) {
            if (!voice) continue;
            uint32_t source = voice->SourceName();
            zzalSource3f(source, ZZAL_POSITION, emitter->position[0], emitter->position[1], emitter->position[2]);
            ZZAL_CHECK_CORE("Setting source position");
            zzalSource3f(source, ZZAL_VELOCITY, emitter->velocity[0], emitter->velocity[1], emitter->velocity[2]);
            ZZAL_CHECK_CORE("Setting source velocity");
        }
    }
}

void Audio_FreeEmitters() {
    for (const auto& emitter : g_AudioEmitters) {
        // Voices hold a raw pointer back to their emitter, which would dangle once the array is
        // cleared below.
        for (AudioNoise* voice : emitter->voices)
            if (voice) voice->emitter = nullptr;
        // Has to run while the emitter still exists, as the mixer is handed its address.
        if (g_AudioMixer) g_AudioMixer->RouteEmitter(emitter.get(), nullptr);
    }
    g_AudioEmitters.clear();
}
