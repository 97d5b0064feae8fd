#include "ZZAL/src/AudioDeviceThread.h"
#include "ZZAL/src/ZZALHost.h"

void AudioDeviceThread_Start(AudioDeviceThread& thread, int (*entry)(void*), void* argument) {
    AudioDeviceThread_Stop(thread);
    AudioThread_Start(thread.holder, entry, argument);
    thread.published.store(thread.holder.handle, std::memory_order_release);
}

void AudioDeviceThread_Stop(AudioDeviceThread& thread) {
    AudioThread_Join(thread.holder);
    thread.published.store(nullptr, std::memory_order_release);
}

// Until the handle is published the thread goes on: a stop can only be
// asked for after the start has returned, and by then it is.
bool AudioDeviceThread_ShouldStop(const AudioDeviceThread& thread) {
    void* handle = thread.published.load(std::memory_order_acquire);
    return handle && ZZAL_Threads().should_stop(handle);
}

bool AudioDeviceThread_Running(const AudioDeviceThread& thread) { return thread.holder.handle != nullptr; }
