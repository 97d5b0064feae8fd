// Emitter and listener entry points.
#include "ZZAL/src/Audio_Emitters.h"
#include "ZZAL/src/AudioEmitter.h"
#include "ZZAL/src/AudioFiniteValue.h"
#include "ZZAL/src/AudioNoise.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/Audio_Voices.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALResult.h"
#include <algorithm>
#include <cfloat>
#include <cmath>

// Serves the emitter and listener calls. Emitter setters store the value in the emitter and,
// except for position and velocity, also send it at once to the sources of its controllable
// voices. Listener position, velocity and orientation are stored and flagged as changed until
// AudioListener::Update sends them to the core, while the master gain goes out directly. This
// pointer holds the one listener, index 0, and is null until it is set up, which CheckListener
// tests for the calls that use it.
AudioListener* g_AudioListener = nullptr;

namespace {

int32_t NoEmitter() { return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Index did not map to an existing audio emitter\n"); }
int32_t EmitterNullOut() { return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n"); }

// Null entries in the voice list are allowed and skipped, as are voices that Controllable() turns
// down, so the actions can use the voice without tests of their own.
template <typename Action>
void ForEachControllableVoice(AudioEmitter* emitter, Action action) {
    for (AudioNoise* voice : emitter->voices)
        if (voice && voice->Controllable()) action(voice);
}

// 2 without a listener, then 5 for any index but 0.
int32_t CheckListener(int32_t listener) {
    if (!g_AudioListener) return ZZAL_SetError(ZZAL_NOT_INITIALISED, "Audio listener has not been initialised\n");
    if (listener != 0) return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Index did not map to an existing audio listener\n");
    return ZZAL_OK;
}

// A value that is not finite is refused and the stored one kept.
int32_t NotFinite(const char* what) { return ZZAL_SetError(ZZAL_OUT_OF_RANGE, "Audio %s must be finite\n", what); }

// Callers test the values with Audio_AreFiniteFloats first, since a double such as 1e300 has no
// defined conversion to float. The target may lie inside a longer array, as for the up half of the
// orientation.
void Store3(float* target, double x, double y, double z) {
    target[0] = static_cast<float>(x);
    target[1] = static_cast<float>(y);
    target[2] = static_cast<float>(z);
}

}  // namespace

// Takes the lowest inactive slot, or adds one at the end: with slots 0 and 2 active and 1 free the
// result is 1, with all three active it is 3. The emitter starts on the main bus if there is a
// mixer.
int32_t ZZAL_EmitterCreate(int32_t* outIndex) {
    if (!outIndex) return EmitterNullOut();
    size_t index = 0;
    while (index < g_AudioEmitters.size() && g_AudioEmitters[index]->active) ++index;
    // A freed slot still has its last user's values, because ZZAL_EmitterFree does not clear them.
    if (index < g_AudioEmitters.size()) g_AudioEmitters[index]->Reset();
    else g_AudioEmitters.push_back(std::make_unique<AudioEmitter>());
    AudioEmitter* emitter = g_AudioEmitters[index].get();
    if (g_AudioMixer) g_AudioMixer->RouteEmitterToMain(emitter);
    emitter->active = true;
    *outIndex = static_cast<int32_t>(index);
    return ZZAL_OK;
}

// The object stays in the table marked inactive, so other emitters keep their indices and
// ZZAL_EmitterCreate can use the slot again. Its voices are stopped first, while the emitter is
// still active and on its bus.
int32_t ZZAL_EmitterFree(int32_t index) {
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (!emitter) return NoEmitter();
    ForEachControllableVoice(emitter, [](AudioNoise* voice) { Audio_StopInstance(voice->instanceId); });
    if (g_AudioMixer) g_AudioMixer->RouteEmitterToMain(emitter);
    emitter->active = false;
    return ZZAL_OK;
}

int32_t ZZAL_EmitterExists(int32_t index, bool* out) {
    if (!out) return EmitterNullOut();
    *out = Audio_FindEmitter(index) != nullptr;
    return ZZAL_OK;
}

int32_t ZZAL_EmitterSetPosition(int32_t index, double x, double y, double z) {
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (!emitter) return NoEmitter();
    // All three are tested before anything is stored, so a bad z does not leave a new x and y
    // behind.
    if (!Audio_AreFiniteFloats({x, y, z})) return NotFinite("emitter position");
    Store3(emitter->position, x, y, z);
    return ZZAL_OK;
}

int32_t ZZAL_EmitterGetPosition(int32_t index, float* out3) {
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (!emitter) return NoEmitter();
    if (!out3) return EmitterNullOut();
    std::copy(emitter->position, emitter->position + 3, out3);
    return ZZAL_OK;
}

int32_t ZZAL_EmitterSetVelocity(int32_t index, double x, double y, double z) {
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (!emitter) return NoEmitter();
    if (!Audio_AreFiniteFloats({x, y, z})) return NotFinite("emitter velocity");
    Store3(emitter->velocity, x, y, z);
    return ZZAL_OK;
}

int32_t ZZAL_EmitterGetVelocity(int32_t index, float* out3) {
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (!emitter) return NoEmitter();
    if (!out3) return EmitterNullOut();
    std::copy(emitter->velocity, emitter->velocity + 3, out3);
    return ZZAL_OK;
}

// The values are stored as floats first and the sources are given those floats, so emitter and
// playing voices agree. Each core call has its own check, which lets an error name the setting
// that failed.
int32_t ZZAL_EmitterSetFalloff(int32_t index, double reference, double maximum, double factor) {
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (!emitter) return NoEmitter();
    if (!Audio_AreFiniteFloats({reference, maximum, factor})) return NotFinite("emitter falloff");
    emitter->falloffReference = static_cast<float>(reference);
    emitter->falloffMaximum = static_cast<float>(maximum);
    emitter->falloffFactor = static_cast<float>(factor);
    ForEachControllableVoice(emitter, [emitter](AudioNoise* voice) {
        uint32_t source = voice->SourceName();
        zzalSourcef(source, ZZAL_REFERENCE_DISTANCE, emitter->falloffReference);
        ZZAL_CHECK_CORE("Setting source reference distance");
        zzalSourcef(source, ZZAL_MAX_DISTANCE, emitter->falloffMaximum);
        ZZAL_CHECK_CORE("Setting source max distance");
        zzalSourcef(source, ZZAL_ROLLOFF_FACTOR, emitter->falloffFactor);
        ZZAL_CHECK_CORE("Setting source rolloff factor");
    });
    return ZZAL_OK;
}

int32_t ZZAL_EmitterSetGain(int32_t index, double gain) {
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (!emitter) return NoEmitter();
    // Below 0 (NaN too) is 0; only a gain without bound is refused.
    if (gain > FLT_MAX) return NotFinite("emitter gain");
    // Written before the walk, because EffectiveGain takes no argument and can learn of the new
    // gain only from stored state. Both -0.5 and NaN fail the >= test and become 0; 1e39 is above
    // FLT_MAX, about 3.4e38, and has been refused already.
    emitter->gain = gain >= 0.0 ? static_cast<float>(gain) : 0.0f;
    ForEachControllableVoice(emitter, [](AudioNoise* voice) {
        zzalSourcef(voice->SourceName(), ZZAL_GAIN, voice->EffectiveGain());
        ZZAL_CHECK_CORE("Setting source gain");
    });
    return ZZAL_OK;
}

int32_t ZZAL_EmitterGetGain(int32_t index, float* out) {
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (!emitter) return NoEmitter();
    if (!out) return EmitterNullOut();
    *out = emitter->gain;
    return ZZAL_OK;
}

int32_t ZZAL_EmitterSetPitch(int32_t index, double pitch) {
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (!emitter) return NoEmitter();
    // Below 0 is 0; NaN and a pitch without bound are refused (0 would hold
    // the voices at the lowest pitch the core has).
    if (std::isnan(pitch) || pitch > FLT_MAX) return NotFinite("emitter pitch");
    // NaN > FLT_MAX is false, so without the separate NaN test above a NaN would end up as 0 here.
    // A pitch of -1 or minus infinity does become 0.
    emitter->pitch = pitch >= 0.0 ? static_cast<float>(pitch) : 0.0f;
    ForEachControllableVoice(emitter, [](AudioNoise* voice) {
        zzalSourcef(voice->SourceName(), ZZAL_PITCH, voice->EffectivePitch());
        ZZAL_CHECK_CORE("Setting source pitch");
    });
    return ZZAL_OK;
}

int32_t ZZAL_EmitterGetPitch(int32_t index, float* out) {
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (!emitter) return NoEmitter();
    if (!out) return EmitterNullOut();
    *out = emitter->pitch;
    return ZZAL_OK;
}

int32_t ZZAL_EmitterSetListenerMask(int32_t index, int32_t mask) {
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (!emitter) return NoEmitter();
    emitter->listenerMask = mask;
    ForEachControllableVoice(emitter, [mask](AudioNoise* voice) {
        // The voice keeps its own copy of the mask, so it has to change together with the
        // source's.
        voice->listenerMask = mask;
        zzalSourceSetListenerMask(voice->SourceName(), mask);
        ZZAL_CHECK_CORE("Setting source listener mask");
    });
    return ZZAL_OK;
}

// Tests the pointer before the index, the other way round from the gain and pitch getters: with
// both wrong, the error here is the null parameter, there the missing emitter.
int32_t ZZAL_EmitterGetListenerMask(int32_t index, int32_t* out) {
    if (!out) return EmitterNullOut();
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (!emitter) return NoEmitter();
    *out = emitter->listenerMask;
    return ZZAL_OK;
}

// Counts slots as well as live emitters: three slots with the middle one freed give last index 2,
// count 3 and active 2. An empty table gives a last index of -1.
int32_t ZZAL_EmitterGetStats(int32_t* outLastIndex, int32_t* outCount, int32_t* outActive) {
    if (!outLastIndex || !outCount || !outActive) return EmitterNullOut();
    int32_t count = static_cast<int32_t>(g_AudioEmitters.size());
    int32_t active = 0;
    for (const auto& emitter : g_AudioEmitters) active += emitter->active ? 1 : 0;
    *outLastIndex = count - 1;
    *outCount = count;
    *outActive = active;
    return ZZAL_OK;
}

void AudioListener::SetGain(float value) {
    gain = value;
    zzalListenerf(ZZAL_GAIN, value);
    ZZAL_CHECK_CORE("Setting listener gain");
}

// Sends all three values together without looking at the changed flag, so deciding whether a call
// is needed is up to the caller. The gain is not among them, as SetGain sends it itself.
void AudioListener::Update() {
    // Without a current context there is nothing to send to. The flag stays set, so a later call
    // can still deliver the values.
    if (!zzalcGetCurrentContext()) return;
    zzalListener3f(ZZAL_POSITION, position[0], position[1], position[2]);
    ZZAL_CHECK_CORE("Setting listener position");
    zzalListener3f(ZZAL_VELOCITY, velocity[0], velocity[1], velocity[2]);
    ZZAL_CHECK_CORE("Setting listener velocity");
    zzalListenerfv(ZZAL_ORIENTATION, orientation);
    ZZAL_CHECK_CORE("Setting listener orientation");
    changed = false;
}

int32_t ZZAL_ListenerSetPosition(int32_t listener, double x, double y, double z) {
    if (int32_t result = CheckListener(listener)) return result;
    if (!Audio_AreFiniteFloats({x, y, z})) return NotFinite("listener position");
    Store3(g_AudioListener->position, x, y, z);
    g_AudioListener->changed = true;
    return ZZAL_OK;
}

int32_t ZZAL_ListenerSetVelocity(int32_t listener, double x, double y, double z) {
    if (int32_t result = CheckListener(listener)) return result;
    if (!Audio_AreFiniteFloats({x, y, z})) return NotFinite("listener velocity");
    Store3(g_AudioListener->velocity, x, y, z);
    g_AudioListener->changed = true;
    return ZZAL_OK;
}

int32_t ZZAL_ListenerSetOrientation(int32_t listener, double atX, double atY, double atZ, double upX, double upY,
                                    double upZ) {
    if (int32_t result = CheckListener(listener)) return result;
    if (!Audio_AreFiniteFloats({atX, atY, atZ, upX, upY, upZ})) return NotFinite("listener orientation");
    Store3(g_AudioListener->orientation, atX, atY, atZ);
    // The core takes the orientation as one run of six floats, the at vector in elements 0 to 2
    // and up in 3 to 5.
    Store3(g_AudioListener->orientation + 3, upX, upY, upZ);
    g_AudioListener->changed = true;
    return ZZAL_OK;
}

// Fills twelve floats: position in 0 to 2, velocity in 3 to 5, at in 6 to 8 and up in 9 to 11.
// These are the stored values, which the core may not have received yet while the changed flag is
// set.
int32_t ZZAL_ListenerGetData(int32_t listener, float* out12) {
    if (!out12) return EmitterNullOut();
    if (int32_t result = CheckListener(listener)) return result;
    const AudioListener& l = *g_AudioListener;
    std::copy(l.position, l.position + 3, out12);
    std::copy(l.velocity, l.velocity + 3, out12 + 3);
    std::copy(l.orientation, l.orientation + 6, out12 + 6);
    return ZZAL_OK;
}

int32_t ZZAL_EngineSetMasterGain(int32_t listener, float gain) {
    if (int32_t result = CheckListener(listener)) return result;
    if (gain > FLT_MAX) return NotFinite("master gain");
    // NaN gets past the test above and then fails >=, so it gives 0 just as a negative gain does.
    g_AudioListener->SetGain(gain >= 0.0f ? gain : 0.0f);
    g_AudioListener->changed = true;
    return ZZAL_OK;
}

int32_t ZZAL_EngineGetMasterGain(int32_t listener, float* out) {
    if (!out) return EmitterNullOut();
    if (int32_t result = CheckListener(listener)) return result;
    *out = g_AudioListener->gain;
    return ZZAL_OK;
}

int32_t ZZAL_ListenerGetMask(int32_t* out) {
    if (!out) return EmitterNullOut();
    *out = g_AudioConfig.defaultListenerMask;
    return ZZAL_OK;
}

// Changes the default in the shared configuration; existing emitters and voices are not touched
// here, and no listener has to exist.
int32_t ZZAL_ListenerSetMask(int32_t mask) {
    g_AudioConfig.defaultListenerMask = mask;
    return ZZAL_OK;
}

int32_t ZZAL_ListenerGetInfo(int32_t listener, AudioListenerInfo* out) {
    if (listener != 0) return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Index did not map to an existing audio listener\n");
    if (!out) return EmitterNullOut();
    *out = {"default", 1};
    return ZZAL_OK;
}

// A constant that matches CheckListener, where 0 is the sole valid index; it is 1 even while
// g_AudioListener is still null.
int32_t ZZAL_ListenerGetCount(int32_t* out) {
    if (!out) return EmitterNullOut();
    *out = 1;
    return ZZAL_OK;
}

int32_t ZZAL_EngineSetFalloffModel(int32_t model) {
    if (model < 0 || model > 8)
        return ZZAL_SetError(ZZAL_OUT_OF_RANGE, "Value does not map to an audio falloff model\n");
    zzalDistanceModel(Audio_FalloffCoreModel(model));
    ZZAL_CHECK_CORE("Setting distance model");
    // Stores the caller's model number, 0 to 8, and not the core constant Audio_FalloffCoreModel
    // gave for it; the two numberings must not be mixed.
    Audio_SetCurrentFalloffModel(model);
    return ZZAL_OK;
}
