#pragma once
// The file callbacks handed to the audio engine at its start-up. They take
// paths as given: the runner forms them itself (streamed sounds, audio
// group files).
#include "ZZAL/src/ZZALHost.h"

void Audio_FileCallbacks_Init(ZZAL_FileSystemFunctions* table);
