// The audio built-ins of sounds and sound instances: stopping, pausing, the
// queries and the controls of one voice or asset. Index arguments take a
// sound asset, buffer sound, play queue or stream index, or an instance id.
#include "Files/Code/ArgGetters.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Function/Function_String.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Sound/Sound.h"

// Gives scripts control over sounds and playing instances by reading the index from argument 0 and
// passing it, with any further value, to the audio engine. The three calls for all sounds take no
// arguments. Setters leave the result slot alone, while queries store a number, bool, string or
// sound reference in it. No voice state is kept here, so what a setter changed can only be read
// back through the engine's matching query.
void F_AudioStopSound(RValue&, CInstance*, CInstance*, int, RValue* args) { Audio_StopSound(Arg_GetInt32(args, 0)); }
void F_AudioPauseSound(RValue&, CInstance*, CInstance*, int, RValue* args) { Audio_PauseSound(Arg_GetInt32(args, 0)); }
void F_AudioResumeSound(RValue&, CInstance*, CInstance*, int, RValue* args) { Audio_ResumeSound(Arg_GetInt32(args, 0)); }
void F_AudioPauseAll(RValue&, CInstance*, CInstance*, int, RValue*) { Audio_PauseAll(); }
void F_AudioResumeAll(RValue&, CInstance*, CInstance*, int, RValue*) { Audio_ResumeAll(); }
void F_AudioStopAll(RValue&, CInstance*, CInstance*, int, RValue*) { Audio_StopAll(false); }

void F_AudioIsPlaying(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // The answer is stored as the real 1.0 or 0.0, not as a bool; the loop query further down does
    // store a bool.
    RValue_InitReal(&result, Audio_IsPlaying(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}

void F_AudioIsPaused(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Audio_IsPaused(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}

// Read quietly: undefined, a struct or a reference of another kind is no
// sound, without an error.
void F_AudioExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t index = Arg_GetRefTyped(args, 0, REFKIND_SOUND, true);
    // The index goes straight into the engine's test, so a quiet read that finds no sound still
    // ends in a stored 1.0 or 0.0.
    RValue_InitReal(&result, Audio_Exists(index) ? 1.0 : 0.0);
}

// Makes the same Audio_Exists test as F_AudioExists but reads its argument with the plain integer
// getter, so the quiet handling of references there does not carry over.
void F_AudioSoundIsPlayable(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Audio_Exists(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}

void F_AudioGetType(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Audio_GetType(Arg_GetInt32(args, 0)));
}

void F_AudioGetName(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    String_SetResult(result, Audio_GetName(Arg_GetInt32(args, 0)));
}

// Undefined once the instance has ended.
void F_AudioSoundGetAsset(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t asset = Audio_GetAsset(Arg_GetInt32(args, 0));
    // Only -1 means no asset, so index 0 still gives a reference. The slot is written in the found
    // case alone.
    if (asset != -1) RValue_InitRef(&result, REFKIND_SOUND, asset);
}

void F_AudioSoundGain(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_SoundGain(Arg_GetInt32(args, 0), Arg_GetFloat(args, 1), Arg_GetInt32(args, 2));
}

void F_AudioSoundGetGain(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Audio_GetGain(Arg_GetInt32(args, 0)));
}

void F_AudioSoundPitch(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_SetPitch(Arg_GetInt32(args, 0), Arg_GetFloat(args, 1));
}

void F_AudioSoundGetPitch(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Audio_GetPitch(Arg_GetInt32(args, 0)));
}

void F_AudioSoundLength(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Audio_GetLength(Arg_GetInt32(args, 0)));
}

void F_AudioSoundSetTrackPosition(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_SetTrackPosition(Arg_GetInt32(args, 0), Arg_GetFloat(args, 1));
}

void F_AudioSoundGetTrackPosition(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Audio_GetTrackPosition(Arg_GetInt32(args, 0)));
}

void F_AudioSoundLoop(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_SetLoop(Arg_GetInt32(args, 0), Arg_GetBool(args, 1));
}

void F_AudioSoundGetLoop(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitBool(&result, Audio_GetLoop(Arg_GetInt32(args, 0)));
}

void F_AudioSoundLoopStart(RValue&, CInstance*, CInstance*, int, RValue* args) {
    // Loop points use the real getter, where gain, pitch and track position use the float one.
    // Start and end arrive in separate calls and are not compared with each other here.
    Audio_SetLoopStart(Arg_GetInt32(args, 0), Arg_GetReal(args, 1));
}

void F_AudioSoundGetLoopStart(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Audio_GetLoopStart(Arg_GetInt32(args, 0)));
}

void F_AudioSoundLoopEnd(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_SetLoopEnd(Arg_GetInt32(args, 0), Arg_GetReal(args, 1));
}

void F_AudioSoundGetLoopEnd(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Audio_GetLoopEnd(Arg_GetInt32(args, 0)));
}

void F_AudioSoundSetListenerMask(RValue&, CInstance*, CInstance*, int, RValue* args) {
    // Read as unsigned so that a mask using bit 31 fits, then cast to the signed type the engine
    // takes. The bits stay the same: 0xFFFFFFFF is passed as -1.
    Audio_SetSoundListenerMask(Arg_GetInt32(args, 0), static_cast<int32_t>(Arg_GetUint32(args, 1)));
}

void F_AudioSoundGetListenerMask(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Stored as a signed number, so a mask with bit 31 set reaches the script as a negative value:
    // 0x80000000 reads as -2147483648.
    RValue_InitInt32(&result, Audio_GetSoundListenerMask(Arg_GetInt32(args, 0)));
}

void F_AudioSoundGetAudioGroup(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitInt32(&result, Audio_GetSoundGroup(Arg_GetInt32(args, 0)));
}
