// Stand-ins until each audio built-in is written: they store no result.
// Delete each line here as its routine becomes real.
#include "Files/Function/Function_Sound.h"

// Gives a set of audio built-ins a body that does nothing, so their names can be linked and
// called. Arguments are not read and no engine call is made, so a call has no effect on sound and
// reports no error. The result slot is left exactly as the caller prepared it, which means a
// script cannot learn from it whether anything was created, started or freed. The signatures
// follow the same five-parameter form as the working built-ins, and the functions share no state
// and need no order of calls.
void F_AudioEmitterBus(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioEmitterGetBus(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioCreateBufferSound(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioFreeBufferSound(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioCreatePlayQueue(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioQueueSound(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioFreePlayQueue(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioStartRecording(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioStopRecording(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioGetRecorderCount(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioGetRecorderInfo(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioCreateStream(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioDestroyStream(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioCreateSyncGroup(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioDestroySyncGroup(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioPlayInSyncGroup(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioStartSyncGroup(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioStopSyncGroup(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioPauseSyncGroup(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioResumeSyncGroup(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioSyncGroupGetTrackPos(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioSyncGroupIsPlaying(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioSyncGroupIsPaused(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioSyncGroupDebug(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioBusCreate(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioBusGetEmitters(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioBusClearEmitters(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_AudioEffectCreate(RValue&, CInstance*, CInstance*, int, RValue*) {}
