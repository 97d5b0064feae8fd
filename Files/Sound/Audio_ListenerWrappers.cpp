// The wrappers of listeners, the master gain and the engine-wide settings:
// voice count, falloff model, availability and the decibel conversions.
#include <cmath>
#include <limits>

#include "Files/Sound/Audio_Interface.h"
#include "ZZAL/src/Audio_Emitters.h"
#include "ZZAL/src/Audio_Main.h"

void Audio_ListenerSetPosition(int32_t listener, double x, double y, double z) {
    Audio_Command([&] { return ZZAL_ListenerSetPosition(listener, x, y, z); });
}
void Audio_ListenerSetVelocity(int32_t listener, double x, double y, double z) {
    Audio_Command([&] { return ZZAL_ListenerSetVelocity(listener, x, y, z); });
}
// The look-at vector comes before the up vector, the same order in which Audio_ListenerGetData
// returns them, at out[6] and out[9].
void Audio_ListenerSetOrientation(int32_t listener, double atX, double atY, double atZ, double upX, double upY,
                                  double upZ) {
    Audio_Command([&] { return ZZAL_ListenerSetOrientation(listener, atX, atY, atZ, upX, upY, upZ); });
}
// Unlike the emitter getters, this does not clear the array first: with -noaudio it is left
// untouched, so a caller must test the result before reading it.
bool Audio_ListenerGetData(int32_t listener, float out[12]) {
    if (Audio_IsDisabled()) return false;
    return Audio_ReportResult(static_cast<uint32_t>(ZZAL_ListenerGetData(listener, out))) == 0;
}
int32_t Audio_ListenerGetMask() {
    return Audio_Query(0, [](int32_t* out) { return ZZAL_ListenerGetMask(out); });
}
void Audio_ListenerSetMask(int32_t mask) {
    Audio_Command([&] { return ZZAL_ListenerSetMask(mask); });
}
// The name and mask are written on success alone; on false both keep what the caller had in them.
bool Audio_ListenerGetInfo(int32_t listener, std::string& name, int64_t& mask) {
    if (Audio_IsDisabled()) return false;
    AudioListenerInfo info{nullptr, 0};
    if (Audio_ReportResult(static_cast<uint32_t>(ZZAL_ListenerGetInfo(listener, &info))) != 0) return false;
    // Assigning a null pointer to a std::string is undefined behaviour, so a listener without a
    // name is turned into empty text.
    name = info.name != nullptr ? info.name : "";
    mask = info.mask;
    return true;
}
int32_t Audio_ListenerGetCount() {
    return Audio_Query(0, [](int32_t* out) { return ZZAL_ListenerGetCount(out); });
}
void Audio_SetMasterGain(int32_t listener, float gain) {
    Audio_Command([&] { return ZZAL_EngineSetMasterGain(listener, gain); });
}
float Audio_GetMasterGain(int32_t listener) {
    return Audio_Query(0.0f, [&](float* out) { return ZZAL_EngineGetMasterGain(listener, out); });
}
// False stands both for an unavailable engine and for -noaudio.
bool Audio_SystemIsAvailable() {
    return Audio_Query(false, [](bool* out) { return ZZAL_EngineIsAvailable(out); });
}
void Audio_SetChannelCount(int32_t voices) {
    Audio_Command([&] { return ZZAL_EngineSetNumVoices(voices); });
}
void Audio_SetFalloffModel(int32_t model) {
    Audio_Command([&] { return ZZAL_EngineSetFalloffModel(model); });
}
// The fallback 0 is silence on the linear scale. With -noaudio no conversion takes place, so even
// 0 dB, which is 1 in linear terms, comes back as 0.
double Audio_DecibelsToLinear(double decibels) {
    return Audio_Query(0.0, [&](double* out) { return ZZAL_DecibelsToLinear(out, decibels); });
}
// Minus infinity is the decibel value of linear 0, so this fallback also means silence. With
// -noaudio a linear 1 gives minus infinity too, not 0 dB.
double Audio_LinearToDecibels(double linear) {
    return Audio_Query(-std::numeric_limits<double>::infinity(),
                       [&](double* out) { return ZZAL_LinearToDecibels(out, linear); });
}
