/*
 * Mixes in two steps: Prepare sizes the scratch buffer and the bus inputs, then Process runs the
 * listed buses, adds them into the main bus and adds that into the output. Changes to the bus
 * list, the routing and the effect slots take the mixer's lock, while Prepare and Process take
 * none of their own. Effects are shared between the registry and the bus slots, and live until the
 * last holder lets go.
 */
#include "ZZAL/src/AudioMixer.h"
#include "ZZAL/src/ALCdevice.h"
#include "ZZAL/src/ZZALCore.h"
#include <algorithm>
#include <unordered_set>
#include <utility>

AudioMixer* g_AudioMixer = nullptr;

DeviceFormat AudioMixer_DeviceFormat() {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context || !context->device) return {};
    return {context->device->frequency, context->device->channelCount};
}

namespace {

void AddInto(float* out, const float* in, size_t count) {
    for (size_t i = 0; i < count; ++i) out[i] += in[i];
}

// A longer buffer will do, as only its first frames are used, but the channel count must match,
// since samples are added index by index.
bool HasShape(const AudioBuffer& buffer, int32_t channels, int32_t frames) {
    return buffer.Data() && buffer.Channels() == channels && buffer.Frames() >= frames;
}

}  // namespace

MixerBus::MixerBus(int32_t busId) : id(busId) {}

std::shared_ptr<AudioEffect> MixerBus::GetEffect(int slot) const {
    if (slot < 0 || slot >= kMixerBusEffectSlots) return {};
    return effects[slot];
}

void MixerBus::SetEffect(int slot, std::shared_ptr<AudioEffect> effect) {
    if (slot < 0 || slot >= kMixerBusEffectSlots) return;
    // Declared outside the locked scope, so that if this was the last reference, the old effect is
    // destroyed after the lock is released.
    std::shared_ptr<AudioEffect> old;
    if (g_AudioMixer) {
        AudioMutexLock hold(g_AudioMixer->Lock());
        old = std::exchange(effects[slot], std::move(effect));
    } else {
        old = std::exchange(effects[slot], std::move(effect));
    }
}

void MixerBus::AddEmitter(MixerEmitter* emitter) {
    if (std::find(emitters.begin(), emitters.end(), emitter) == emitters.end()) emitters.push_back(emitter);
}

void MixerBus::RemoveEmitter(MixerEmitter* emitter) {
    auto found = std::find(emitters.begin(), emitters.end(), emitter);
    if (found != emitters.end()) emitters.erase(found);
}

void MixerBus::Process(int channels, int frames, bool isMainBus) {
    // The input stays as it is, and the mixer still adds it to the main bus: a bypassed bus is
    // heard without its effects and its gain.
    if (bypass) return;
    // The main bus runs even without emitters of its own, because the other buses feed it.
    if (!isMainBus && emitters.empty()) return;
    if (!HasShape(input, channels, frames)) return;
    // Slots run in order and in place, each effect working on the result of the one before it.
    for (auto& effect : effects)
        if (effect) effect->Process(input.Data(), channels, frames);
    gainStage.Process(input.Data(), channels, frames);
}

// The main bus gets id 0 because nextBusId_ is declared before mainBus_ and so is initialised
// first.
AudioMixer::AudioMixer() : mainBus_(nextBusId_++) { AudioMutex_Create(lock_); }

AudioMixer::~AudioMixer() { AudioMutex_Destroy(lock_); }

int32_t AudioMixer::AddBus() {
    AudioMutexLock hold(lock_);
    // A list keeps its elements in place, so the bus pointers held by emitters stay valid as buses
    // come and go.
    buses_.emplace_back(nextBusId_++);
    return buses_.back().id;
}

void AudioMixer::RemoveBus(MixerBus* bus) {
    auto found = std::find_if(buses_.begin(), buses_.end(), [bus](const MixerBus& listed) { return &listed == bus; });
    if (found == buses_.end()) return;
    // RouteEmitter takes the same lock again inside this scope, so the host's mutex must allow
    // nested locking by one thread.
    AudioMutexLock hold(lock_);
    // Copied, because each rerouting removes the emitter from the bus's own list during the loop.
    std::vector<MixerEmitter*> routed = found->emitters;
    for (MixerEmitter* emitter : routed) RouteEmitterToMain(emitter);
    buses_.erase(found);
}

MixerBus* AudioMixer::FindBus(int32_t id) {
    if (mainBus_.id == id) return &mainBus_;
    for (MixerBus& bus : buses_)
        if (bus.id == id) return &bus;
    return nullptr;
}

void AudioMixer::RouteEmitter(MixerEmitter* emitter, MixerBus* bus) {
    // A null bus is allowed and leaves the emitter without one.
    if (!emitter || emitter->bus == bus) return;
    AudioMutexLock hold(lock_);
    if (emitter->bus) emitter->bus->RemoveEmitter(emitter);
    if (bus) bus->AddEmitter(emitter);
    emitter->bus = bus;
}

int32_t AudioMixer::CreateEffect(AudioEffectType type, const double* params) {
    std::shared_ptr<AudioEffect> effect = AudioEffect::Create(type, params, AudioMixer_DeviceFormat());
    if (!effect) return -1;
    int32_t id = effect->GetId();
    registry_[id] = std::move(effect);
    return id;
}

// Drops only the registry's reference; a bus slot that holds the effect keeps it running.
void AudioMixer::DestroyEffect(int32_t id) { registry_.erase(id); }

std::shared_ptr<AudioEffect> AudioMixer::GetEffect(int32_t id) const {
    auto found = registry_.find(id);
    return found != registry_.end() ? found->second : nullptr;
}

void AudioMixer::OnDeviceChange(const DeviceFormat& format) {
    AudioMutexLock hold(lock_);
    // An effect in the registry and in two slots is met three times but told once.
    std::unordered_set<AudioEffect*> told;
    auto tell = [&](AudioEffect* effect) {
        if (effect && told.insert(effect).second) effect->OnDeviceChange(format);
    };
    for (auto& entry : registry_) tell(entry.second.get());
    auto tellBus = [&](MixerBus& bus) {
        for (auto& effect : bus.effects) tell(effect.get());
        tell(&bus.gainStage);
    };
    tellBus(mainBus_);
    for (MixerBus& bus : buses_) tellBus(bus);
}

void AudioMixer::Prepare(int32_t sourceChannels, int32_t deviceChannels, int32_t frames) {
    scratch_.Resize(sourceChannels, frames);
    mainBus_.input.Resize(deviceChannels, frames);
    for (MixerBus& bus : buses_) bus.input.Resize(deviceChannels, frames);
}

void AudioMixer::Process(float* out, int32_t channels, int32_t frames) {
    bool hasSamples = channels >= 1 && frames >= 1 && HasShape(mainBus_.input, channels, frames);
    // Widened before multiplying, so the product is not computed in 32 bits; 2 channels of 512
    // frames give 1024 samples.
    size_t count = hasSamples ? static_cast<size_t>(channels) * frames : 0;
    for (MixerBus& bus : buses_) {
        bus.Process(channels, frames, false);
        if (hasSamples && HasShape(bus.input, channels, frames)) AddInto(mainBus_.input.Data(), bus.input.Data(), count);
    }
    mainBus_.Process(channels, frames, true);
    // Without an output the buses have still run; only this last sum is skipped.
    if (hasSamples && out) AddInto(out, mainBus_.input.Data(), count);
}
