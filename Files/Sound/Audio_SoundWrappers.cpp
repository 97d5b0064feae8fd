// The wrappers of sounds and sound instances: stop, pause, queries and the
// controls of one voice or asset, and the asset lookups by name and index.
#include <string>

#include "Files/Sound/Audio_Interface.h"
#include "Files/Sound/Sound.h"
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/Audio_Assets.h"
#include "ZZAL/src/Audio_VoiceControls.h"
#include "ZZAL/src/Audio_Voices.h"

namespace {

// Stands in for a null name in Audio_GetName; Audio_GetSoundName hands the null on instead.
constexpr const char* NO_NAME = "<undefined>";

}  // namespace

void Audio_StopSound(int32_t index) {
    Audio_Command([&] { return ZZAL_AudioStop(index); });
}
void Audio_PauseSound(int32_t index) {
    Audio_Command([&] { return ZZAL_AudioPause(index); });
}
void Audio_ResumeSound(int32_t index) {
    Audio_Command([&] { return ZZAL_AudioResume(index); });
}
void Audio_PauseAll() {
    Audio_Command([] { return ZZAL_EnginePauseAll(); });
}
void Audio_ResumeAll() {
    Audio_Command([] { return ZZAL_EngineResumeAll(); });
}
bool Audio_IsPlaying(int32_t index) {
    return Audio_Query(false, [&](bool* out) { return ZZAL_AudioIsPlaying(index, out); });
}
bool Audio_IsPaused(int32_t index) {
    return Audio_Query(false, [&](bool* out) { return ZZAL_AudioIsPaused(index, out); });
}
bool Audio_Exists(int32_t index) {
    return Audio_Query(false, [&](bool* out) { return ZZAL_AudioExists(index, out); });
}
int32_t Audio_GetType(int32_t index) {
    return Audio_Query(-1, [&](int32_t* out) { return ZZAL_AudioGetType(index, out); });
}
// The text is copied into a string, so the caller does not hold on to the engine's pointer. A null
// covers -noaudio, a failed call and a sound without a name.
std::string Audio_GetName(int32_t index) {
    const char* name = Audio_Query<const char*>(nullptr, [&](const char** out) { return ZZAL_AudioGetName(index, out); });
    return name != nullptr ? name : NO_NAME;
}
int32_t Audio_GetAsset(int32_t instanceId) {
    return Audio_Query(-1, [&](int32_t* out) { return ZZAL_AudioGetAsset(instanceId, out); });
}
// The engine takes the time before the gain, as its group call does, so the two arguments change
// places here.
void Audio_SoundGain(int32_t index, float gain, int32_t timeMs) {
    Audio_Command([&] { return ZZAL_AudioSetGain(index, timeMs, gain); });
}
float Audio_GetGain(int32_t index) {
    return Audio_Query(0.0f, [&](float* out) { return ZZAL_AudioGetGain(index, out); });
}
void Audio_SetPitch(int32_t index, float pitch) {
    Audio_Command([&] { return ZZAL_AudioSetPitch(index, pitch); });
}
float Audio_GetPitch(int32_t index) {
    return Audio_Query(1.0f, [&](float* out) { return ZZAL_AudioGetPitch(index, out); });
}
// The fallback is -1, which cannot be mistaken for a real length, not even that of an empty sound.
float Audio_GetLength(int32_t index) {
    return Audio_Query(-1.0f, [&](float* out) { return ZZAL_AudioGetLength(index, out); });
}
void Audio_SetTrackPosition(int32_t index, float seconds) {
    Audio_Command([&] { return ZZAL_AudioSetPlaybackPosition(index, seconds); });
}
float Audio_GetTrackPosition(int32_t index) {
    return Audio_Query(0.0f, [&](float* out) { return ZZAL_AudioGetPlaybackPosition(index, out); });
}
void Audio_SetLoop(int32_t index, bool loop) {
    Audio_Command([&] { return ZZAL_AudioSetLoop(index, loop); });
}
bool Audio_GetLoop(int32_t index) {
    return Audio_Query(false, [&](bool* out) { return ZZAL_AudioGetLoop(index, out); });
}
void Audio_SetLoopStart(int32_t index, double seconds) {
    Audio_Command([&] { return ZZAL_AudioSetLoopStart(index, seconds); });
}
double Audio_GetLoopStart(int32_t index) {
    return Audio_Query(0.0, [&](double* out) { return ZZAL_AudioGetLoopStart(index, out); });
}
void Audio_SetLoopEnd(int32_t index, double seconds) {
    Audio_Command([&] { return ZZAL_AudioSetLoopEnd(index, seconds); });
}
double Audio_GetLoopEnd(int32_t index) {
    return Audio_Query(0.0, [&](double* out) { return ZZAL_AudioGetLoopEnd(index, out); });
}
void Audio_SetSoundListenerMask(int32_t index, int32_t mask) {
    Audio_Command([&] { return ZZAL_AudioSetListenerMask(index, mask); });
}
// Falls back to 0, no listener bits at all, where the emitter's getter falls back to 1.
int32_t Audio_GetSoundListenerMask(int32_t index) {
    return Audio_Query(0, [&](int32_t* out) { return ZZAL_AudioGetListenerMask(index, out); });
}
// The fallback -1 is never a loadable group: Audio_GroupLoad refuses negative numbers.
int32_t Audio_GetSoundGroup(int32_t index) {
    return Audio_Query(-1, [&](int32_t* out) { return ZZAL_AudioGetGroup(index, out); });
}

// The lookup by name is a question, not an operation: a missing name is no warning.
int32_t Audio_FindAssetByName(const char* name) {
    if (Audio_IsDisabled()) return -1;
    int32_t index = -1;
    // The result code is dropped on purpose, so a miss shows only as the -1 that index started
    // with.
    ZZAL_AudioGetIndexByName(name, &index);
    return index;
}

// The vector may end up longer than the engine's list. With 10 entries passed in and a count of 7,
// entries 7 to 9 keep their old values, and with a count of 0 the whole vector stays as it was. A
// caller that needs the exact list should pass an empty vector.
void Audio_GetAllAssetIds(std::vector<int32_t>& ids) {
    const int32_t count = Audio_Query(0, [](int32_t* out) { return ZZAL_AudioGetNumAssets(out); });
    if (count <= 0) return;
    // Grown to the engine's count, never shrunk.
    if (ids.size() < static_cast<size_t>(count)) ids.resize(static_cast<size_t>(count));
    // The engine receives a bare pointer without a length, so the vector must already hold at
    // least count entries.
    Audio_ReportResult(static_cast<uint32_t>(ZZAL_AudioGetAssets(ids.data())));
}

// Calls the engine directly rather than through Audio_Query, so an index without a sound gives
// null and no warning in the log.
const char* Audio_GetSoundName(int32_t index) {
    if (Audio_IsDisabled()) return nullptr;
    const char* name = nullptr;
    if (ZZAL_AudioGetName(index, &name) != 0) return nullptr;
    return name;
}

void Audio_ListSoundIds(std::vector<int32_t>& ids) { Audio_GetAllAssetIds(ids); }

// Keeps the leading run of ids from 0 up to, but not including, kAudioBufferSoundBase, and cuts
// the rest. For the ids 0, 1, 2, kAudioBufferSoundBase the count stops at 3 and the last one goes.
// This depends on the sounds coming first: a sound listed after any other id would be lost.
void Audio_ListNamedSoundIds(std::vector<int32_t>& ids) {
    Audio_GetAllAssetIds(ids);
    // The list runs through the engine's tables in turn, sounds first.
    size_t sounds = 0;
    while (sounds < ids.size() && ids[sounds] >= 0 && ids[sounds] < kAudioBufferSoundBase) ++sounds;
    // Here the vector can shrink, unlike in Audio_GetAllAssetIds; the next call grows it again to
    // the engine's count.
    ids.resize(sounds);
}
