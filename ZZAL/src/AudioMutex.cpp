/*
 * Forwards to the host's mutex table; destroying clears the handle, so doing it twice is harmless,
 * while locking needs a created mutex.
 */
#include "ZZAL/src/AudioMutex.h"
#include "ZZAL/src/ZZALHost.h"

void AudioMutex_Create(AudioMutex& mutex) { mutex.handle = ZZAL_Mutexes().create(); }

void AudioMutex_Destroy(AudioMutex& mutex) {
    if (!mutex.handle) return;
    ZZAL_Mutexes().destroy(mutex.handle);
    mutex.handle = nullptr;
}

void AudioMutex_Lock(AudioMutex& mutex) { ZZAL_Mutexes().lock(mutex.handle); }
void AudioMutex_Unlock(AudioMutex& mutex) { ZZAL_Mutexes().unlock(mutex.handle); }
