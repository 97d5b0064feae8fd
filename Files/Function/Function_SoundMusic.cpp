// The legacy music built-ins: each only says it is deprecated, with audio
// on or off.
#include "Files/Base/Console.h"
#include "Files/Function/Function_Sound.h"

// Prints one fixed line to the runner console for a legacy music call and does nothing to the
// audio engine. Arguments are not read, so their number and type make no difference.
void F_AudioPlayMusic(RValue&, CInstance*, CInstance*, int, RValue*) {
    g_RunnerConsole->Output("audio_play_music :: deprecated function\n");
}
void F_AudioStopMusic(RValue&, CInstance*, CInstance*, int, RValue*) {
    g_RunnerConsole->Output("audio_stop_music :: deprecated function\n");
}
void F_AudioPauseMusic(RValue&, CInstance*, CInstance*, int, RValue*) {
    g_RunnerConsole->Output("audio_pause_music :: deprecated function\n");
}
void F_AudioResumeMusic(RValue&, CInstance*, CInstance*, int, RValue*) {
    g_RunnerConsole->Output("audio_resume_music :: deprecated function\n");
}
void F_AudioMusicGain(RValue&, CInstance*, CInstance*, int, RValue*) {
    g_RunnerConsole->Output("audio_music_gain :: deprecated function\n");
}
void F_AudioMusicIsPlaying(RValue& result, CInstance*, CInstance*, int, RValue*) {
    g_RunnerConsole->Output("audio_music_is_playing :: deprecated function\n");
    // Alone among these functions it stores a result, so a script that tests it takes its
    // not-playing branch.
    RValue_InitBool(&result, false);
}
