// The synchronised-group built-ins: groups of sounds played in lock step.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Sound/Audio_SyncGroups.h"

// Exposes synchronised groups to scripts as a thin layer over the engine's sync group calls.
// Creating a group returns the id that the other functions take as argument 0; sounds are put in
// with the play call, and starting the group is a separate call. Groups live in the engine, and
// nothing is remembered here between calls.
void F_AudioCreateSyncGroup(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // The argument is read as a number and compared with 0, so 1 gives true while 0 and -1 give
    // false.
    RValue_InitInt32(&result, Audio_SyncGroupCreate(Arg_GetInt32(args, 0) > 0));
}

void F_AudioDestroySyncGroup(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_SyncGroupDestroy(Arg_GetInt32(args, 0));
}

void F_AudioPlayInSyncGroup(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t group = Arg_GetInt32(args, 0);
    // Checked against the sync groups' own existence test, with the skip flag fixed at false;
    // ReadSound in the play built-ins skips its check when audio is off.
    const int32_t sound = Arg_GetRefValidated(args, 1, REFKIND_SOUND, Audio_SyncGroupSoundExists, false, false);
    RValue_InitInt32(&result, Audio_SyncGroupPlay(group, sound));
}

void F_AudioStartSyncGroup(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_SyncGroupStart(Arg_GetInt32(args, 0));
}

void F_AudioStopSyncGroup(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_SyncGroupStop(Arg_GetInt32(args, 0));
}

void F_AudioPauseSyncGroup(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_SyncGroupPause(Arg_GetInt32(args, 0));
}

void F_AudioResumeSyncGroup(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_SyncGroupResume(Arg_GetInt32(args, 0));
}

void F_AudioSyncGroupGetTrackPos(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Audio_SyncGroupGetTrackPos(Arg_GetInt32(args, 0)));
}

void F_AudioSyncGroupIsPlaying(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitBool(&result, Audio_SyncGroupIsPlaying(Arg_GetInt32(args, 0)));
}

void F_AudioSyncGroupIsPaused(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitBool(&result, Audio_SyncGroupIsPaused(Arg_GetInt32(args, 0)));
}

// The result stays undefined: there is no value to give.
void F_AudioSyncGroupDebug(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_SyncGroupDebug(Arg_GetInt32(args, 0));
}
