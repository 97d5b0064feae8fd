// The wrappers of emitters: their life, position, velocity, falloff, gain,
// pitch and listener mask.
#include "Files/Sound/Audio_Interface.h"
#include "ZZAL/src/Audio_Emitters.h"

// The engine writes the new handle through the out pointer. With -noaudio, or when a failing
// create writes nothing, the caller gets -1.
int32_t Audio_EmitterCreate() {
    return Audio_Query(-1, [](int32_t* out) { return ZZAL_EmitterCreate(out); });
}
void Audio_EmitterFree(int32_t emitter) {
    Audio_Command([&] { return ZZAL_EmitterFree(emitter); });
}
bool Audio_EmitterExists(int32_t emitter) {
    return Audio_Query(false, [&](bool* out) { return ZZAL_EmitterExists(emitter, out); });
}
void Audio_EmitterSetPosition(int32_t emitter, double x, double y, double z) {
    Audio_Command([&] { return ZZAL_EmitterSetPosition(emitter, x, y, z); });
}
// Audio_Command has no fallback value, so the array is zeroed first. Without that, a caller's
// uninitialised array would stay so under -noaudio, where the lambda never runs.
void Audio_EmitterGetPosition(int32_t emitter, float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    Audio_Command([&] { return ZZAL_EmitterGetPosition(emitter, out); });
}
void Audio_EmitterSetVelocity(int32_t emitter, double x, double y, double z) {
    Audio_Command([&] { return ZZAL_EmitterSetVelocity(emitter, x, y, z); });
}
void Audio_EmitterGetVelocity(int32_t emitter, float out[3]) {
    // Cleared for the same reason as in the position getter.
    out[0] = out[1] = out[2] = 0.0f;
    Audio_Command([&] { return ZZAL_EmitterGetVelocity(emitter, out); });
}
// The three distances go to the engine as given; no range or order is checked here.
void Audio_EmitterSetFalloff(int32_t emitter, double reference, double maximum, double factor) {
    Audio_Command([&] { return ZZAL_EmitterSetFalloff(emitter, reference, maximum, factor); });
}
void Audio_EmitterSetGain(int32_t emitter, double gain) {
    Audio_Command([&] { return ZZAL_EmitterSetGain(emitter, gain); });
}
float Audio_EmitterGetGain(int32_t emitter) {
    return Audio_Query(0.0f, [&](float* out) { return ZZAL_EmitterGetGain(emitter, out); });
}
void Audio_EmitterSetPitch(int32_t emitter, double pitch) {
    Audio_Command([&] { return ZZAL_EmitterSetPitch(emitter, pitch); });
}
// Falls back to 1, where the gain getter falls back to 0.
float Audio_EmitterGetPitch(int32_t emitter) {
    return Audio_Query(1.0f, [&](float* out) { return ZZAL_EmitterGetPitch(emitter, out); });
}
void Audio_EmitterSetListenerMask(int32_t emitter, int32_t mask) {
    Audio_Command([&] { return ZZAL_EmitterSetListenerMask(emitter, mask); });
}
// The fallback 1 has just bit 0 set; the mask getter for sounds falls back to 0 instead.
int32_t Audio_EmitterGetListenerMask(int32_t emitter) {
    return Audio_Query(1, [&](int32_t* out) { return ZZAL_EmitterGetListenerMask(emitter, out); });
}
