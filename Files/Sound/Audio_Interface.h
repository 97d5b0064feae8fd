#pragma once
// The runner's side of the audio engine, shared by every audio wrapper: with
// -noaudio a wrapper returns its default without calling the engine, and
// every engine result it gets goes through Audio_ReportResult.
#include <cstdint>
#include <string>
#include <vector>

#include "ZZAL/src/Audio_Voices.h"

// True when the runner was started with -noaudio.
bool Audio_IsDisabled();
// True when the runner runs as a live wallpaper (-wallpaper).
bool Audio_IsWallpaper();

// Logs an engine result: nothing for success (0) or an empty queue (8),
// "Warning: " with the engine's last-error text for 1 to 7, and the
// unknown-error line for anything else. Returns the code unchanged. Inline,
// since every wrapper call reports and nearly all succeed.
uint32_t Audio_ReportFailure(uint32_t code);  // the log line of a code other than 0 or 8
inline uint32_t Audio_ReportResult(uint32_t code) { return code == 0 || code == 8 ? code : Audio_ReportFailure(code); }

// The wrapper pattern: the output starts at the default, so a failing
// engine call that writes nothing leaves the default in place.
template <typename T, typename Call>
T Audio_Query(T fallback, Call call) {
    if (Audio_IsDisabled()) return fallback;
    T out = fallback;
    Audio_ReportResult(static_cast<uint32_t>(call(&out)));
    return out;
}
template <typename Call>
void Audio_Command(Call call) {
    if (!Audio_IsDisabled()) Audio_ReportResult(static_cast<uint32_t>(call()));
}

// Playing. The request's defaults are those of AudioPlayRequest itself.
void AudioPlayRequest_Init(AudioPlayRequest& request);
int32_t Audio_PlaySound(const AudioPlayRequest& request);
// Streams whose file has been found; a stream is in the set from its creation.
void Audio_MarkStreamFound(int32_t index);
void Audio_ForgetStreamFound(int32_t index);

// Sounds and sound instances.
void Audio_StopSound(int32_t index);
void Audio_PauseSound(int32_t index);
void Audio_ResumeSound(int32_t index);
void Audio_PauseAll();
void Audio_ResumeAll();
bool Audio_IsPlaying(int32_t index);
bool Audio_IsPaused(int32_t index);
bool Audio_Exists(int32_t index);
int32_t Audio_GetType(int32_t index);
// "<undefined>" when the sound does not exist or has no name.
std::string Audio_GetName(int32_t index);
int32_t Audio_GetAsset(int32_t instanceId);
void Audio_SoundGain(int32_t index, float gain, int32_t timeMs);
float Audio_GetGain(int32_t index);
void Audio_SetPitch(int32_t index, float pitch);
float Audio_GetPitch(int32_t index);
float Audio_GetLength(int32_t index);
void Audio_SetTrackPosition(int32_t index, float seconds);
float Audio_GetTrackPosition(int32_t index);
void Audio_SetLoop(int32_t index, bool loop);
bool Audio_GetLoop(int32_t index);
void Audio_SetLoopStart(int32_t index, double seconds);
double Audio_GetLoopStart(int32_t index);
void Audio_SetLoopEnd(int32_t index, double seconds);
double Audio_GetLoopEnd(int32_t index);
void Audio_SetSoundListenerMask(int32_t index, int32_t mask);
int32_t Audio_GetSoundListenerMask(int32_t index);
int32_t Audio_GetSoundGroup(int32_t index);
int32_t Audio_FindAssetByName(const char* name);
void Audio_GetAllAssetIds(std::vector<int32_t>& ids);

// Emitters (their bus belongs with the buses).
int32_t Audio_EmitterCreate();
void Audio_EmitterFree(int32_t emitter);
bool Audio_EmitterExists(int32_t emitter);
void Audio_EmitterSetPosition(int32_t emitter, double x, double y, double z);
// x, y and z; zeros when the engine cannot tell.
void Audio_EmitterGetPosition(int32_t emitter, float out[3]);
void Audio_EmitterSetVelocity(int32_t emitter, double x, double y, double z);
void Audio_EmitterGetVelocity(int32_t emitter, float out[3]);
void Audio_EmitterSetFalloff(int32_t emitter, double reference, double maximum, double factor);
void Audio_EmitterSetGain(int32_t emitter, double gain);
float Audio_EmitterGetGain(int32_t emitter);
void Audio_EmitterSetPitch(int32_t emitter, double pitch);
float Audio_EmitterGetPitch(int32_t emitter);
void Audio_EmitterSetListenerMask(int32_t emitter, int32_t mask);
int32_t Audio_EmitterGetListenerMask(int32_t emitter);

// Listeners, master gain and the engine-wide settings.
void Audio_ListenerSetPosition(int32_t listener, double x, double y, double z);
void Audio_ListenerSetVelocity(int32_t listener, double x, double y, double z);
void Audio_ListenerSetOrientation(int32_t listener, double atX, double atY, double atZ, double upX, double upY,
                                  double upZ);
// Position, velocity, look-at and up vectors; false when the engine cannot tell.
bool Audio_ListenerGetData(int32_t listener, float out[12]);
int32_t Audio_ListenerGetMask();
void Audio_ListenerSetMask(int32_t mask);
// False when the engine cannot tell; the name is "" when it has none.
bool Audio_ListenerGetInfo(int32_t listener, std::string& name, int64_t& mask);
int32_t Audio_ListenerGetCount();
void Audio_SetMasterGain(int32_t listener, float gain);
float Audio_GetMasterGain(int32_t listener);
bool Audio_SystemIsAvailable();
void Audio_SetChannelCount(int32_t voices);
void Audio_SetFalloffModel(int32_t model);
double Audio_DecibelsToLinear(double decibels);
double Audio_LinearToDecibels(double linear);

// Audio groups.
bool Audio_GroupLoad(int32_t group);
bool Audio_GroupUnload(int32_t group);
bool Audio_GroupIsLoaded(int32_t group);
double Audio_GroupLoadProgress(int32_t group);
std::string Audio_GroupName(int32_t group);
void Audio_GroupStopAll(int32_t group);
void Audio_GroupSetGain(int32_t group, float gain, int32_t timeMs);
float Audio_GroupGetGain(int32_t group);
std::vector<int32_t> Audio_GroupGetAssets(int32_t group);

// Debug views: the engine's per-source records (the caller frees the array
// with delete[]; null and out count untouched when there is none) and the
// number of active emitters.
struct ZZALSourceInfo;
ZZALSourceInfo* Audio_GetSourceDebugInfo(int32_t* outCount);
int32_t Audio_GetEmitterStats(int32_t* outLastIndex, int32_t* outCount);
