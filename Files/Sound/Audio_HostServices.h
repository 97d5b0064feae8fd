#pragma once
// The tables of runner services that Audio_Init installs into the audio
// engine before starting it.
#include <cstdint>

#include "ZZAL/src/ZZALHost.h"

extern const ZZAL_AllocatorFunctions g_AudioHostAllocator;
extern const ZZAL_MutexFunctions g_AudioHostMutexes;
extern const ZZAL_ThreadFunctions g_AudioHostThreads;
ZZAL_FileSystemFunctions Audio_HostFiles();
// The engine's log: every message goes to the console whatever its level.
void Audio_Log(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
