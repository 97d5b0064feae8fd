// Bus and effect entry points over the mixer graph and its effect registry.
#include "ZZAL/src/Audio_Buses.h"
#include "ZZAL/src/AudioEmitter.h"
#include "ZZAL/src/AudioMixer.h"
#include "ZZAL/src/ZZALResult.h"
#include <vector>

namespace {

// Turns integer handles into mixer objects and carries out one change or query on them, with an
// error code and message when a lookup fails. An emitter's bus is recorded twice, in the mixer's
// routing and in the emitter's own bus field, so code here that moves an emitter updates the mixer
// first and then calls SetBus. Effects are shared: the registry finds them by handle while a bus
// slot holds its own reference, so an effect can outlive its registration.
int32_t BusNullOut() { return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n"); }
int32_t BusNoMixer() { return ZZAL_SetError(ZZAL_NOT_INITIALISED, "Audio mixer has not been initialised\n"); }
int32_t NoBus() { return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Handle did not map to an existing audio bus\n"); }
int32_t NoEffect() { return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Handle did not map to an existing audio effect\n"); }
int32_t BusNoEmitter() { return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Index did not map to an existing audio emitter\n"); }

// Every emitter of the list goes back to the main bus, its voices' sources
// with it, so that no source keeps feeding a bus that is going away.
void RouteBackToMain(const std::vector<MixerEmitter*>& emitters) {
    MixerBus* main = g_AudioMixer->MainBus();
    for (MixerEmitter* routed : emitters) {
        g_AudioMixer->RouteEmitterToMain(routed);
        // The cast has no check at run time: it holds only while each MixerEmitter on a bus is the
        // base part of an AudioEmitter. SetBus then makes the emitter's own record name the bus
        // the mixer has just routed it to.
        static_cast<AudioEmitter*>(routed)->SetBus(main);
    }
}

}  // namespace

int32_t ZZAL_BusCreate(int32_t* outHandle) {
    if (!outHandle) return BusNullOut();
    if (!g_AudioMixer) return BusNoMixer();
    *outHandle = g_AudioMixer->AddBus();
    return ZZAL_OK;
}

int32_t ZZAL_BusFree(int32_t handle) {
    // Handle 0 is the main bus, where the emitters of a freed bus go, so it is refused before the
    // mixer is even looked for.
    if (handle == 0) return ZZAL_SetError(ZZAL_NOT_ALLOWED, "Cannot free main audio bus\n");
    if (!g_AudioMixer) return ZZAL_OK;
    MixerBus* bus = g_AudioMixer->FindBus(handle);
    if (!bus) return NoBus();
    // A copy of the list, because the rerouting comes after RemoveBus, when the bus and its own
    // list must no longer be used.
    std::vector<MixerEmitter*> routed = bus->Emitters();
    g_AudioMixer->RemoveBus(bus);
    RouteBackToMain(routed);
    return ZZAL_OK;
}

int32_t ZZAL_BusGetParam(int32_t handle, int32_t parameter, double* out) {
    if (!out) return BusNullOut();
    if (!g_AudioMixer) return BusNoMixer();
    MixerBus* bus = g_AudioMixer->FindBus(handle);
    if (!bus) return NoBus();
    if (parameter == kBusParamGain) *out = bus->GetGain();
    else if (parameter == kBusParamBypass) *out = bus->GetBypass() ? 1.0 : 0.0;
    else return ZZAL_SetError(ZZAL_NOT_ALLOWED, "Attempted to get unknown bus parameter\n");
    return ZZAL_OK;
}

// Bypass is a switch: 0.0 turns it off and any other value, such as 0.5 or NaN, turns it on.
// ZZAL_BusGetParam reads it back as exactly 0.0 or 1.0.
int32_t ZZAL_BusSetParam(int32_t handle, int32_t parameter, double value) {
    if (!g_AudioMixer) return BusNoMixer();
    MixerBus* bus = g_AudioMixer->FindBus(handle);
    if (!bus) return NoBus();
    // The gain stage keeps single precision, so a read gives the narrowed value.
    if (parameter == kBusParamGain) bus->SetGain(static_cast<float>(value));
    else if (parameter == kBusParamBypass) bus->SetBypass(value != 0.0);
    else return ZZAL_SetError(ZZAL_NOT_ALLOWED, "Attempted to set unknown bus parameter\n");
    return ZZAL_OK;
}

// An unknown effect handle is an error and leaves the slot alone, so emptying a slot takes
// ZZAL_BusClearEffect. The bus receives a shared reference of its own, independent of the
// registry's.
int32_t ZZAL_BusSetEffect(int32_t busHandle, int32_t slot, int32_t effectHandle) {
    if (!g_AudioMixer) return BusNoMixer();
    MixerBus* bus = g_AudioMixer->FindBus(busHandle);
    if (!bus) return NoBus();
    std::shared_ptr<AudioEffect> effect = g_AudioMixer->GetEffect(effectHandle);
    if (!effect) return NoEffect();
    bus->SetEffect(slot, std::move(effect));
    return ZZAL_OK;
}

int32_t ZZAL_BusClearEffect(int32_t busHandle, int32_t slot, int32_t* outEffectHandle) {
    if (!outEffectHandle) return BusNullOut();
    if (!g_AudioMixer) return BusNoMixer();
    if (slot >= kMixerBusEffectSlots)
        return ZZAL_SetError(ZZAL_OUT_OF_RANGE, "Attempted to clear a non-existent effect slot\n");
    MixerBus* bus = g_AudioMixer->FindBus(busHandle);
    if (!bus) return NoBus();
    // Keeps the effect alive across the clearing. If ZZAL_EffectFree has already dropped the
    // registry's reference, the slot's may be the last one, and without this copy GetId below
    // would have no object to ask.
    std::shared_ptr<AudioEffect> held = bus->GetEffect(slot);
    bus->SetEffect(slot, nullptr);
    if (!held) return ZZAL_SetError(ZZAL_NOT_ALLOWED, "Attempted to clear an empty bus slot\n");
    *outEffectHandle = held->GetId();
    return ZZAL_OK;
}

int32_t ZZAL_BusGetNumEmitters(int32_t busHandle, int32_t* out) {
    if (!out) return BusNullOut();
    if (!g_AudioMixer) return BusNoMixer();
    MixerBus* bus = g_AudioMixer->FindBus(busHandle);
    if (!bus) return NoBus();
    *out = static_cast<int32_t>(bus->Emitters().size());
    return ZZAL_OK;
}

int32_t ZZAL_BusGetEmitters(int32_t busHandle, int32_t* out) {
    if (!out) return BusNullOut();
    if (!g_AudioMixer) return BusNoMixer();
    MixerBus* bus = g_AudioMixer->FindBus(busHandle);
    if (!bus) return NoBus();
    // Active emitters on the bus are always in its list, so no more are
    // written than ZZAL_BusGetNumEmitters counted.
    int32_t written = 0;
    // Walks the whole emitter table instead of the bus's list, which gives index order. With
    // emitters 0 and 3 active on this bus and 1 inactive, out receives 0 and 3; entries past those
    // stay as the caller left them.
    for (size_t index = 0; index < g_AudioEmitters.size(); ++index) {
        const AudioEmitter& emitter = *g_AudioEmitters[index];
        if (emitter.active && emitter.bus == bus) out[written++] = static_cast<int32_t>(index);
    }
    return ZZAL_OK;
}

// Moves the emitters away but leaves the bus itself in place. The main bus is refused because it
// is where they would be moved to.
int32_t ZZAL_BusClearEmitters(int32_t busHandle) {
    if (!g_AudioMixer) return BusNoMixer();
    MixerBus* bus = g_AudioMixer->FindBus(busHandle);
    if (!bus) return NoBus();
    if (bus == g_AudioMixer->MainBus())
        return ZZAL_SetError(ZZAL_NOT_ALLOWED, "Cannot clear emitters on the main audio bus\n");
    // Collected by the emitters' own bus field and moved afterwards; inactive emitters that still
    // name this bus are taken along.
    std::vector<MixerEmitter*> routed;
    for (const auto& emitter : g_AudioEmitters)
        if (emitter->bus == bus) routed.push_back(emitter.get());
    RouteBackToMain(routed);
    return ZZAL_OK;
}

int32_t ZZAL_EmitterSetBus(int32_t emitterIndex, int32_t busHandle) {
    if (!g_AudioMixer) return BusNoMixer();
    MixerBus* bus = g_AudioMixer->FindBus(busHandle);
    if (!bus) return NoBus();
    AudioEmitter* emitter = Audio_FindEmitter(emitterIndex);
    if (!emitter) return BusNoEmitter();
    g_AudioMixer->RouteEmitter(emitter, bus);
    emitter->SetBus(bus);
    return ZZAL_OK;
}

// Reads the emitter's own field and so needs no mixer. An emitter without a bus gives the same
// error as an unknown bus handle.
int32_t ZZAL_EmitterGetBus(int32_t emitterIndex, int32_t* outBusHandle) {
    if (!outBusHandle) return BusNullOut();
    AudioEmitter* emitter = Audio_FindEmitter(emitterIndex);
    if (!emitter) return BusNoEmitter();
    if (!emitter->bus) return NoBus();
    *outBusHandle = emitter->bus->GetId();
    return ZZAL_OK;
}

// The type is range-checked before the cast to the enum. The value -1 covers a type out of range,
// and a negative handle from the registry is treated alike, so both end in one error with
// outHandle untouched.
int32_t ZZAL_EffectCreate(int32_t type, const double* params, int32_t* outHandle) {
    if (!params || !outHandle) return BusNullOut();
    if (!g_AudioMixer) return BusNoMixer();
    // A type the registry cannot make is a failure, not a handle of -1.
    int32_t handle = type >= 0 && type < kAudioEffectTypeCount
                         ? g_AudioMixer->CreateEffect(static_cast<AudioEffectType>(type), params)
                         : -1;
    if (handle < 0) return ZZAL_SetError(ZZAL_OUT_OF_RANGE, "Cannot create an audio effect of type %d\n", type);
    *outHandle = handle;
    return ZZAL_OK;
}

// Gives ZZAL_OK whatever the handle, and without a mixer too, so freeing an effect after the mixer
// is gone is no error.
int32_t ZZAL_EffectFree(int32_t handle) {
    if (g_AudioMixer) g_AudioMixer->DestroyEffect(handle);
    return ZZAL_OK;
}

int32_t ZZAL_EffectSetParam(int32_t handle, int32_t parameter, double value) {
    if (!g_AudioMixer) return BusNoMixer();
    std::shared_ptr<AudioEffect> effect = g_AudioMixer->GetEffect(handle);
    if (!effect) return NoEffect();
    effect->SetParam(parameter, value);
    return ZZAL_OK;
}

int32_t ZZAL_EffectSetSubEffect(int32_t handle, int32_t slot, int32_t subEffectHandle) {
    if (!g_AudioMixer) return BusNoMixer();
    std::shared_ptr<AudioEffect> effect = g_AudioMixer->GetEffect(handle);
    if (!effect) return NoEffect();
    effect->SetSubEffect(slot, g_AudioMixer->GetEffect(subEffectHandle));
    return ZZAL_OK;
}
