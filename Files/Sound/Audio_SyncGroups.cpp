// The sync-group wrappers over the engine's entry points.
#include "Files/Sound/Audio_SyncGroups.h"
#include "Files/Debug/Debug.h"
#include "Files/Sound/Audio_Interface.h"
#include "ZZAL/src/Audio_SyncGroups.h"
#include "ZZAL/src/Audio_VoiceControls.h"

namespace {

// Shows the overlay with its sync-group page.
constexpr int OVERLAY_SYNC_GROUP_PAGE = 0x40000020;

}  // namespace

int32_t Audio_SyncGroupCreate(bool loop) {
    if (Audio_IsDisabled()) return -1;
    // Set before the call, so if the engine fails without writing an id the caller still gets -1,
    // the same answer as with audio disabled.
    int32_t group = -1;
    Audio_ReportResult(ZZAL_SyncGroupCreate(loop, &group));
    return group;
}

void Audio_SyncGroupDestroy(int32_t group) {
    if (!Audio_IsDisabled()) Audio_ReportResult(ZZAL_SyncGroupDestroy(group));
}

int32_t Audio_SyncGroupPlay(int32_t group, int32_t sound) {
    if (Audio_IsDisabled()) return -1;
    // The engine writes the new track's index here; -1 stands if it writes nothing.
    int32_t track = -1;
    Audio_ReportResult(ZZAL_SyncGroupAddAudio(group, sound, &track));
    return track;
}

void Audio_SyncGroupStart(int32_t group) {
    if (!Audio_IsDisabled()) Audio_ReportResult(ZZAL_SyncGroupStart(group));
}

void Audio_SyncGroupStop(int32_t group) {
    if (!Audio_IsDisabled()) Audio_ReportResult(ZZAL_SyncGroupStop(group));
}

void Audio_SyncGroupPause(int32_t group) {
    if (!Audio_IsDisabled()) Audio_ReportResult(ZZAL_SyncGroupPause(group));
}

void Audio_SyncGroupResume(int32_t group) {
    if (!Audio_IsDisabled()) Audio_ReportResult(ZZAL_SyncGroupResume(group));
}

double Audio_SyncGroupGetTrackPos(int32_t group) {
    if (Audio_IsDisabled()) return 0.0;
    // The engine writes a float, which is widened to double on return. A call that writes nothing
    // gives 0, the start position.
    float seconds = 0.0f;
    Audio_ReportResult(ZZAL_SyncGroupGetTrackPos(group, &seconds));
    return seconds;
}

bool Audio_SyncGroupIsPlaying(int32_t group) {
    if (Audio_IsDisabled()) return false;
    // False stands unless the engine writes otherwise, so a call that fails without an answer
    // reads as not playing.
    bool playing = false;
    Audio_ReportResult(ZZAL_SyncGroupIsPlaying(group, &playing));
    return playing;
}

bool Audio_SyncGroupIsPaused(int32_t group) {
    if (Audio_IsDisabled()) return false;
    bool paused = false;
    Audio_ReportResult(ZZAL_SyncGroupIsPaused(group, &paused));
    return paused;
}

void Audio_SyncGroupDebug(int32_t group) {
    if (Audio_IsDisabled()) return;
    // The whole word is assigned, not one bit of it: choosing a group drops any other overlay
    // flags, and -1 clears them all. With audio disabled the early return leaves the word alone.
    DebugFlags = group == -1 ? 0 : OVERLAY_SYNC_GROUP_PAGE;
    Audio_ReportResult(ZZAL_SyncGroupDebug(group));
}

bool Audio_SyncGroupSoundExists(int32_t index) {
    if (Audio_IsDisabled()) return false;
    bool exists = false;
    // The result is reported apart from the answer: the caller sees only the flag, which stays
    // false if the engine does not write it.
    Audio_ReportResult(ZZAL_AudioExists(index, &exists));
    return exists;
}
