// The sync-group entry points: their checks in order, then the Ogg manager.
#include "ZZAL/src/Audio_SyncGroups.h"
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/AudioGroup.h"
#include "ZZAL/src/OggAudio.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALResult.h"

namespace {

// Checks the caller's arguments and passes sync-group requests on to g_OggAudio, which holds the
// groups; no state is kept here. The calls that take nothing but an id return success whatever the
// id, while those with an out pointer refuse null before the manager is asked. Most of the logic
// lies in adding a sound, which has to match what the group already plays.
int32_t SyncGroupNullOut() { return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n"); }

}  // namespace

// The loop choice is made here once; no other entry point of this group changes it.
int32_t ZZAL_SyncGroupCreate(bool loop, int32_t* outId) {
    if (!outId) return SyncGroupNullOut();
    *outId = g_OggAudio.CreateSyncGroup(loop);
    return ZZAL_OK;
}

int32_t ZZAL_SyncGroupDestroy(int32_t id) {
    g_OggAudio.DestroySyncGroup(id);
    return ZZAL_OK;
}

int32_t ZZAL_SyncGroupStart(int32_t id) {
    g_OggAudio.StartSyncGroup(id);
    return ZZAL_OK;
}

int32_t ZZAL_SyncGroupStop(int32_t id) {
    g_OggAudio.StopSyncGroup(id);
    return ZZAL_OK;
}

int32_t ZZAL_SyncGroupPause(int32_t id) {
    g_OggAudio.PauseSyncGroup(id);
    return ZZAL_OK;
}

int32_t ZZAL_SyncGroupResume(int32_t id) {
    g_OggAudio.ResumeSyncGroup(id);
    return ZZAL_OK;
}

// The checks come before PlaySound, so a refused sound leaves the group as it was and outTrack
// unwritten.
int32_t ZZAL_SyncGroupAddAudio(int32_t id, int32_t assetIndex, int32_t* outTrack) {
    if (!outTrack) return SyncGroupNullOut();
    AudioAsset* asset = Audio_FindAsset(assetIndex);
    if (!asset) return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Index did not map to an existing audio asset\n");
    if (!asset->PlayedByOgg())
        return ZZAL_SetError(ZZAL_NOT_ALLOWED, "Cannot play uncompressed sounds in an audio sync group\n");
    if (!g_AudioGroups.IsLoaded(asset->groupId))
        return ZZAL_SetError(ZZAL_NOT_ALLOWED, "Audio group for asset has not been loaded\n");
    // A group value below 1 switches its comparison off, so a group that reports no rate or
    // channel count yet accepts what the asset brings, up to the limit of 2 channels further down.
    const int32_t groupRate = g_OggAudio.SyncGroupSampleRate(id);
    const int32_t groupChannels = g_OggAudio.SyncGroupChannels(id);
    const int32_t assetRate = asset->GetSampleRate();
    const int32_t assetChannels = asset->GetNumChannels();
    // A group at 44100 Hz refuses a 48000 Hz asset. The log line carries both numbers and the
    // asset's name, while the returned error states only the rule.
    if (groupRate >= 1 && groupRate != assetRate) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Note: Sync group %d uses assets with a sample rate of %dHz, but asset %s has a sample rate of %dHz\n",
                 id, groupRate, asset->name.c_str(), assetRate);
        return ZZAL_SetError(ZZAL_NOT_ALLOWED, "Cannot mix assets of differing sample rates in a sync group.\n");
    }
    if (groupChannels >= 1 && groupChannels != assetChannels) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Note: Sync group %d uses assets with %d channel(s), but asset %s has %d channel(s)\n", id,
                 groupChannels, asset->name.c_str(), assetChannels);
        return ZZAL_SetError(ZZAL_NOT_ALLOWED, "Cannot mix assets of differing channel formats in a sync group.\n");
    }
    // The group mixes 16-bit mono or stereo; wider sounds have no such format.
    if (assetChannels > 2)
        return ZZAL_SetError(ZZAL_NOT_ALLOWED, "Cannot play sounds of more than 2 channels in an audio sync group\n");
    // No group by that id: nothing is added, and the track index is 0.
    if (!g_OggAudio.SyncGroup(id)) {
        *outTrack = 0;
        return ZZAL_OK;
    }
    // The capacity tells a real track from a refusal: if it is 8, the tracks are 0 to 7, and a
    // returned 8 means that nothing was added.
    const int32_t capacity = g_OggAudio.SyncGroupCapacity(id);
    const int32_t track = g_OggAudio.PlaySound(asset, nullptr, id);
    // A full group logged why it added nothing; its capacity is no track.
    if (track >= capacity)
        return ZZAL_SetError(ZZAL_FAILED, "Error: Audio sync groups cannot contain more than %d tracks.\n", capacity);
    *outTrack = track;
    return ZZAL_OK;
}

int32_t ZZAL_SyncGroupGetTrackPos(int32_t id, float* outSeconds) {
    if (!outSeconds) return SyncGroupNullOut();
    *outSeconds = static_cast<float>(g_OggAudio.GetSyncGroupTrackPos(id));
    return ZZAL_OK;
}

int32_t ZZAL_SyncGroupIsPlaying(int32_t id, bool* out) {
    if (!out) return SyncGroupNullOut();
    *out = g_OggAudio.SyncGroupIsPlaying(id);
    return ZZAL_OK;
}

int32_t ZZAL_SyncGroupIsPaused(int32_t id, bool* out) {
    if (!out) return SyncGroupNullOut();
    *out = g_OggAudio.SyncGroupIsPaused(id);
    return ZZAL_OK;
}

// Must come before the two debug queries below, which take no id and read the group chosen here.
int32_t ZZAL_SyncGroupDebug(int32_t id) {
    g_OggAudio.SetDebugSyncGroup(id);
    return ZZAL_OK;
}

int32_t ZZAL_SyncGroupDebugGetInfo(SyncGroupDebugInfo* out) {
    if (!out) return SyncGroupNullOut();
    // Hands back the manager's own result code instead of a fixed success, so the caller has to
    // test it before using the record.
    return g_OggAudio.SyncGroupDebugGetInfo(*out);
}

int32_t ZZAL_SyncGroupDebugGetTrackCount(int32_t* out) {
    if (!out) return SyncGroupNullOut();
    *out = g_OggAudio.DebugSyncGroupTrackCount();
    return ZZAL_OK;
}
