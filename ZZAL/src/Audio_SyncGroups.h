#pragma once
// The sync-group entry points: groups of compressed sounds played in lock
// step by the Ogg manager, kept by integer id. Main thread only.
#include "ZZAL/src/SyncGroupDebugInfo.h"
#include <cstdint>

int32_t ZZAL_SyncGroupCreate(bool loop, int32_t* outId);
int32_t ZZAL_SyncGroupDestroy(int32_t id);
int32_t ZZAL_SyncGroupStart(int32_t id);
int32_t ZZAL_SyncGroupStop(int32_t id);
int32_t ZZAL_SyncGroupPause(int32_t id);
int32_t ZZAL_SyncGroupResume(int32_t id);
// Adds a compressed or streamed sound of a loaded group whose rate and
// channels match the group's; out = the new track's index.
int32_t ZZAL_SyncGroupAddAudio(int32_t id, int32_t assetIndex, int32_t* outTrack);
int32_t ZZAL_SyncGroupGetTrackPos(int32_t id, float* outSeconds);
int32_t ZZAL_SyncGroupIsPlaying(int32_t id, bool* out);
int32_t ZZAL_SyncGroupIsPaused(int32_t id, bool* out);
// Selects the group the debug view shows; a negative id shows none.
int32_t ZZAL_SyncGroupDebug(int32_t id);
// Fills the record (and its track array) of the selected group.
int32_t ZZAL_SyncGroupDebugGetInfo(SyncGroupDebugInfo* out);
int32_t ZZAL_SyncGroupDebugGetTrackCount(int32_t* out);
