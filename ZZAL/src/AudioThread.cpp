/*
 * Passes thread work to the host's thread table, with a null handle marking an empty holder.
 */
#include "ZZAL/src/AudioThread.h"
#include "ZZAL/src/ZZALHost.h"

AudioThread::~AudioThread() { AudioThread_Join(*this); }

void AudioThread_Start(AudioThread& thread, int (*entry)(void*), void* argument) {
    // Overwrites the handle without joining, so the holder must be empty or its thread is lost.
    thread.handle = nullptr;
    ZZAL_Threads().create(&thread.handle, entry, argument);
}

void AudioThread_Join(AudioThread& thread) {
    if (!thread.handle) return;
    ZZAL_Threads().stop_and_join(thread.handle);
    thread.handle = nullptr;
}

void AudioThread_Sleep(int32_t milliseconds) { ZZAL_Threads().sleep(milliseconds); }

bool AudioThread_ShouldStop(const AudioThread& thread) {
    return thread.handle && ZZAL_Threads().should_stop(thread.handle);
}
