// The audio built-ins of the system as a whole: availability, the voice
// count, the falloff model, the audio page of the debug overlay and the
// decibel conversions.
#include "Files/Code/ArgGetters.h"
#include "Files/Debug/Debug.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Sound/Audio_Interface.h"

namespace {

// The overlay shown with its banner reading "AUDIO : ON".
constexpr int DEBUG_OVERLAY_AUDIO_ON = 0x40000010;

}  // namespace

void F_AudioSystem(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_InitInt32(&result, 1); }

void F_AudioSystemIsAvailable(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitBool(&result, Audio_SystemIsAvailable());
}

void F_AudioSystemIsInitialised(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_InitBool(&result, true); }

void F_AudioChannelNum(RValue&, CInstance*, CInstance*, int, RValue* args) { Audio_SetChannelCount(Arg_GetInt32(args, 0)); }

void F_AudioFalloffSetModel(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Audio_SetFalloffModel(Arg_GetInt32(args, 0));
}

// Replaces the overlay's whole mode word, so any other page it showed goes too.
void F_AudioDebug(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const bool on = Arg_GetBool(args, 0);
    if (Audio_IsDisabled()) return;
    DebugFlags = on ? DEBUG_OVERLAY_AUDIO_ON : 0;
}

void F_LinToDb(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Audio_LinearToDecibels(Arg_GetReal(args, 0)));
}

void F_DbToLin(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Audio_DecibelsToLinear(Arg_GetReal(args, 0)));
}
