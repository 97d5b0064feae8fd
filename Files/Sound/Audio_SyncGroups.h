#pragma once
// The audio layer's sync-group wrappers: each returns its default with
// -noaudio, and reports the engine's result otherwise.
#include <cstdint>

int32_t Audio_SyncGroupCreate(bool loop);  // the group id (-1)
void Audio_SyncGroupDestroy(int32_t group);
// Adds the sound to the group as a new track: its index (-1).
int32_t Audio_SyncGroupPlay(int32_t group, int32_t sound);
void Audio_SyncGroupStart(int32_t group);
void Audio_SyncGroupStop(int32_t group);
void Audio_SyncGroupPause(int32_t group);
void Audio_SyncGroupResume(int32_t group);
double Audio_SyncGroupGetTrackPos(int32_t group);  // seconds (0)
bool Audio_SyncGroupIsPlaying(int32_t group);
bool Audio_SyncGroupIsPaused(int32_t group);
// Shows the group on the debug overlay's sync-group page, replacing the
// overlay's mode word; -1 shows no page.
void Audio_SyncGroupDebug(int32_t group);
// Whether a sound argument names an existing sound or instance (false).
bool Audio_SyncGroupSoundExists(int32_t index);
