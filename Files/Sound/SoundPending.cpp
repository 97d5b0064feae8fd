// No audio engine exists yet: nothing to shut down or report.
#include "Files/Sound/SoundPending.h"

void Audio_Shutdown() {}
void Audio_PostSystemStatus() {}
void Audio_RegisterBuiltins() {}
