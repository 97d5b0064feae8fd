#pragma once
// The mixer graph: every source feeds a bus, each bus runs up to eight
// effects and its gain stage over its input, further buses sum into the main
// bus, which runs last. The mixer also keeps the registry of live effects.
#include "ZZAL/src/AudioBuffer.h"
#include "ZZAL/src/AudioEffect.h"
#include "ZZAL/src/AudioMutex.h"
#include "ZZAL/src/GainEffect.h"
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

struct MixerBus;

// What the mixer routes of an emitter: the bus it feeds. Emitters derive from it.
struct MixerEmitter {
    MixerBus* bus = nullptr;
};

constexpr int kMixerBusEffectSlots = 8;

struct MixerBus {
    explicit MixerBus(int32_t busId);
    MixerBus(const MixerBus&) = delete;
    MixerBus& operator=(const MixerBus&) = delete;

    int32_t GetId() const { return id; }
    bool GetBypass() const { return bypass; }
    void SetBypass(bool value) { bypass = value; }
    double GetGain() const { return gainStage.GetGain(); }
    void SetGain(double value) { gainStage.SetGain(value); }
    std::shared_ptr<AudioEffect> GetEffect(int slot) const;  // empty outside 0..7
    // Under the global mixer's lock; slots outside 0..7 are ignored.
    void SetEffect(int slot, std::shared_ptr<AudioEffect> effect);
    void AddEmitter(MixerEmitter* emitter);
    void RemoveEmitter(MixerEmitter* emitter);
    const std::vector<MixerEmitter*>& Emitters() const { return emitters; }
    AudioBuffer& Input() { return input; }
    // Runs the slots and the gain stage over the input, unless bypassed or
    // (for a bus other than the main bus) fed by no emitter.
    void Process(int channels, int frames, bool isMainBus);

    int32_t id;
    bool bypass = false;
    GainEffect gainStage;
    std::shared_ptr<AudioEffect> effects[kMixerBusEffectSlots];
    AudioBuffer input;
    std::vector<MixerEmitter*> emitters;
};

class AudioMixer {
public:
    // Makes the lock and the main bus, which is always bus 0: bus ids count
    // from 0 again with every new mixer, so a restarted engine finds it.
    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    int32_t AddBus();
    void RemoveBus(MixerBus* bus);  // the main bus and unknown buses are ignored
    MixerBus* FindBus(int32_t id);
    MixerBus* MainBus() { return &mainBus_; }
    const std::list<MixerBus>& Buses() const { return buses_; }
    AudioBuffer& Scratch() { return scratch_; }
    AudioMutex& Lock() { return lock_; }

    void RouteEmitter(MixerEmitter* emitter, MixerBus* bus);
    void RouteEmitterToMain(MixerEmitter* emitter) { RouteEmitter(emitter, &mainBus_); }

    // The type must be valid (0..11); returns the new effect's id.
    int32_t CreateEffect(AudioEffectType type, const double* params);
    void DestroyEffect(int32_t id);
    std::shared_ptr<AudioEffect> GetEffect(int32_t id) const;

    // Hands the new output format to every live effect once: the registry's,
    // those still held by bus slots only, and the buses' gain stages.
    void OnDeviceChange(const DeviceFormat& format);

    void Prepare(int32_t sourceChannels, int32_t deviceChannels, int32_t frames);
    // Runs the listed buses into the main bus, the main bus, then adds it into out.
    void Process(float* out, int32_t channels, int32_t frames);

private:
    AudioMutex lock_;
    int32_t nextBusId_ = 0;
    MixerBus mainBus_;
    std::list<MixerBus> buses_;
    AudioBuffer scratch_;
    std::unordered_map<int32_t, std::shared_ptr<AudioEffect>> registry_;
};

// The engine's one mixer, made and freed by its start and shutdown.
extern AudioMixer* g_AudioMixer;

// The format effects are made for: the output device's, or all zero without one.
DeviceFormat AudioMixer_DeviceFormat();
