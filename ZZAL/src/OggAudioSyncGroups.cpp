// The Ogg manager's sync-group table: groups made in the lowest free slot,
// commands and queries passed to the group a slot holds, the debug view's
// group, and the per-tick flush that destroys groups whose thread gave up.
#include "ZZAL/src/OggAudio.h"
#include "ZZAL/src/ZZALResult.h"

// A destroyed group leaves a null entry in the table, so even an index inside the range can give
// null here; the other methods test the result before using it.
COggSyncThread* COggAudio::SyncGroup(int32_t index) {
    if (index < 0 || index >= SyncGroupCount()) return nullptr;
    return syncGroups_[static_cast<size_t>(index)].get();
}

// The search stops at the first empty entry, and the table grows only when there is none: with
// groups in 0 and 2 and entry 1 empty, the new group gets index 1. With no threads set up the
// capacity is 0, which also avoids dividing by zero.
int32_t COggAudio::CreateSyncGroup(bool loop) {
    size_t slot = 0;
    while (slot < syncGroups_.size() && syncGroups_[slot]) ++slot;
    if (slot == syncGroups_.size()) syncGroups_.emplace_back();
    syncGroups_[slot] = std::make_unique<COggSyncThread>(loop);
    // One track per decoder slot of a thread: 32 with the default sources.
    syncGroups_[slot]->Create(static_cast<int32_t>(slot), threadCount_ > 0 ? channelTotal_ / threadCount_ : 0);
    return static_cast<int32_t>(slot);
}

void COggAudio::DestroySyncGroup(int32_t index) {
    // Only the entry is emptied, never erased, so the indexes of the other groups stay valid and
    // SyncGroupCount still counts this slot.
    if (SyncGroup(index)) syncGroups_[static_cast<size_t>(index)].reset();
}

void COggAudio::DestroySyncGroups() { syncGroups_.clear(); }

void COggAudio::StartSyncGroup(int32_t index) {
    if (COggSyncThread* group = SyncGroup(index)) group->Start();
}

void COggAudio::StopSyncGroup(int32_t index) {
    if (COggSyncThread* group = SyncGroup(index)) group->StopPlaying();
}

void COggAudio::PauseSyncGroup(int32_t index) {
    if (COggSyncThread* group = SyncGroup(index)) group->Pause();
}

void COggAudio::ResumeSyncGroup(int32_t index) {
    if (COggSyncThread* group = SyncGroup(index)) group->Resume();
}

bool COggAudio::SyncGroupIsPlaying(int32_t index) {
    COggSyncThread* group = SyncGroup(index);
    if (!group) return false;
    int32_t state = group->PredictedState();
    // A paused group (2) still counts as playing; SyncGroupIsPaused tells the two apart.
    return state == 1 || state == 2;
}

bool COggAudio::SyncGroupIsPaused(int32_t index) {
    COggSyncThread* group = SyncGroup(index);
    return group && group->PredictedState() == 2;
}

double COggAudio::GetSyncGroupTrackPos(int32_t index) {
    COggSyncThread* group = SyncGroup(index);
    return group ? group->TrackPosition() : -1.0;
}

int32_t COggAudio::SyncGroupSampleRate(int32_t index) {
    COggSyncThread* group = SyncGroup(index);
    return group ? group->SampleRate() : -1;
}

int32_t COggAudio::SyncGroupChannels(int32_t index) {
    COggSyncThread* group = SyncGroup(index);
    return group ? group->Channels() : -1;
}

int32_t COggAudio::SyncGroupCapacity(int32_t index) {
    COggSyncThread* group = SyncGroup(index);
    return group ? group->Capacity() : -1;
}

int32_t COggAudio::DebugSyncGroupTrackCount() {
    COggSyncThread* group = SyncGroup(debugSyncGroup_);
    return group ? group->TrackCount() : 0;
}

int32_t COggAudio::SyncGroupDebugGetInfo(SyncGroupDebugInfo& info) {
    // Written before the lookup, so the caller gets the table size, empty slots included, even
    // when the call fails.
    info.groupCount = SyncGroupCount();
    COggSyncThread* group = SyncGroup(debugSyncGroup_);
    if (!group) return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Index does not map to an existing audio sync group\n");
    group->FillDebugInfo(info);
    return ZZAL_OK;
}

bool COggAudio::SyncGroupsHold(const OggSound* asset) {
    for (const auto& group : syncGroups_)
        if (group && group->HoldsAsset(asset)) return true;
    return false;
}

void COggAudio::UpdateSyncGroups() {
    for (auto& group : syncGroups_) {
        if (!group) continue;
        group->RefreshGains();
        // Poll comes last because a true result destroys the group. The reset keeps the entry in
        // place, so the loop's iterators stay valid.
        if (group->Poll()) group.reset();
    }
}
