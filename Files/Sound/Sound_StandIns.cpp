// Stand-ins until the audio engine lands: nothing to start, shut down or
// report. Delete each line here as its service becomes real.
#include "Files/Sound/Sound.h"

void Audio_Init() {}
void Audio_Shutdown() {}
void Audio_PostSystemStatus() {}
void Audio_RegisterBuiltins() {}
