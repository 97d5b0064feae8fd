// The audio-group entry points.
#include "ZZAL/src/Audio_Groups.h"
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/AudioGroup.h"
#include "ZZAL/src/AudioNoise.h"
#include "ZZAL/src/Audio_Voices.h"
#include "ZZAL/src/ZZALResult.h"
#include <cmath>

namespace {

// Both helpers set the error and return its result code, so an entry point can refuse a call in
// one statement.
int32_t GroupNullOut() { return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n"); }
int32_t NoGroup() { return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Index did not map to an existing audio group\n"); }

}  // namespace

int32_t ZZAL_GroupCreate(const char* name, int32_t* outId) {
    if (!outId) return GroupNullOut();
    AudioGroup* group = g_AudioGroups.CreateGroup(name);
    if (!group) return ZZAL_SetError(ZZAL_FAILED, "Failed to create audio group\n");
    // Sounds may carry a group's id before the group exists, so the ones already in the table are
    // attached here. Empty slots are skipped. ZZAL_GroupGetNumAssets reads the group's own list,
    // which this pass fills.
    for (const auto& asset : g_AudioAssets.sounds)
        if (asset && asset->groupId == group->groupId) group->AddAsset(asset.get());
    *outId = group->groupId;
    return ZZAL_OK;
}

int32_t ZZAL_GroupDestroy(int32_t id) {
    if (!g_AudioGroups.Find(id)) return NoGroup();
    g_AudioGroups.DestroyGroup(id);
    return ZZAL_OK;
}

int32_t ZZAL_GroupLoad(int32_t id, const uint8_t* dataBlock) {
    if (!g_AudioGroups.Load(id, dataBlock)) return ZZAL_SetError(ZZAL_NOT_ALLOWED, "Failed to load audio group\n");
    return ZZAL_OK;
}

int32_t ZZAL_GroupUnload(int32_t id) {
    if (!g_AudioGroups.Unload(id)) return ZZAL_SetError(ZZAL_NOT_ALLOWED, "Failed to unload audio group\n");
    return ZZAL_OK;
}

int32_t ZZAL_GroupGetState(int32_t id, int32_t* out) {
    if (!out) return GroupNullOut();
    AudioGroup* group = g_AudioGroups.Find(id);
    if (!group) return NoGroup();
    *out = group->state;
    return ZZAL_OK;
}

int32_t ZZAL_GroupGetLoadProgress(int32_t id, double* out) {
    if (!out) return GroupNullOut();
    *out = g_AudioGroups.GetLoadProgress(id);
    return ZZAL_OK;
}

// An unknown id is not an error here: the call returns ZZAL_OK with a null name. Otherwise the
// pointer leads into the group's own string, so the caller must not free it or use it once the
// group is destroyed.
int32_t ZZAL_GroupGetName(int32_t id, const char** out) {
    if (!out) return GroupNullOut();
    AudioGroup* group = g_AudioGroups.Find(id);
    *out = group ? group->name.c_str() : nullptr;
    return ZZAL_OK;
}

int32_t ZZAL_GroupGetCount(int32_t* out) {
    if (!out) return GroupNullOut();
    *out = g_AudioGroups.Count();
    return ZZAL_OK;
}

int32_t ZZAL_GroupSetGain(int32_t id, int32_t timeMs, float gain) {
    AudioGroup* group = g_AudioGroups.Find(id);
    if (!group) return NoGroup();
    if (std::isinf(gain) && gain > 0.0f)
        return ZZAL_SetError(ZZAL_OUT_OF_RANGE, "Audio group gain must be finite\n");
    group->SetGain(gain, timeMs);
    return ZZAL_OK;
}

int32_t ZZAL_GroupGetGain(int32_t id, float* out) {
    if (!out) return GroupNullOut();
    AudioGroup* group = g_AudioGroups.Find(id);
    if (!group) return NoGroup();
    *out = group->GetGain();
    return ZZAL_OK;
}

int32_t ZZAL_GroupGetNumAssets(int32_t id, int32_t* out) {
    if (!out) return GroupNullOut();
    AudioGroup* group = g_AudioGroups.Find(id);
    if (!group) return NoGroup();
    *out = static_cast<int32_t>(group->assets.size());
    return ZZAL_OK;
}

// Scans the sound table, not the group's list, and writes the matching slots in ascending order:
// sounds of this group in slots 2 and 5 put 2, 5 into the array. No length is taken and no end
// mark written, so the caller provides the room. An id without sounds writes nothing and still
// returns ZZAL_OK.
int32_t ZZAL_GroupGetAssets(int32_t id, int32_t* out) {
    if (!out) return GroupNullOut();
    const auto& sounds = g_AudioAssets.sounds;
    for (size_t slot = 0; slot < sounds.size(); ++slot)
        if (sounds[slot] && sounds[slot]->groupId == id) *out++ = static_cast<int32_t>(slot);
    return ZZAL_OK;
}

// Works from the voices and never looks the group up, so an unknown id stops nothing and returns
// ZZAL_OK. Voices that are inactive or have no asset are passed over.
int32_t ZZAL_GroupStopAll(int32_t id) {
    for (const auto& voice : g_AudioVoices) {
        if (!voice->active) continue;
        const AudioAsset* asset = voice->Asset();
        if (asset && asset->groupId == id) Audio_StopSoundNoise(voice.get(), false);
    }
    return ZZAL_OK;
}

// Takes one id per call; a caller drains the events by repeating until ZZAL_NOTHING_TO_REPORT. A
// negative id means none was waiting, and out is then left untouched.
int32_t ZZAL_PopGroupLoadedEvent(int32_t* out) {
    if (!out) return GroupNullOut();
    int32_t id = g_AudioGroups.PopLoaded();
    if (id < 0) return ZZAL_NOTHING_TO_REPORT;
    *out = id;
    return ZZAL_OK;
}

// Polled like the loaded events, with a null block as the sign that none is waiting.
int32_t ZZAL_PopFreedBuffer(const uint8_t** out) {
    if (!out) return GroupNullOut();
    const uint8_t* block = g_AudioGroups.PopFreedBlock();
    if (!block) return ZZAL_NOTHING_TO_REPORT;
    *out = block;
    return ZZAL_OK;
}
