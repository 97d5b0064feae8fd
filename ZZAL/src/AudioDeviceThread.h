#pragma once
// A device's worker thread (the null device's timer, the OpenAL feed, the
// capture poll): a thread holder plus a copy of its handle that the thread
// itself reads to learn that it should stop. The holder's own handle is
// written by the thread table after the thread has started, so the thread
// never reads it.
#include "ZZAL/src/AudioThread.h"
#include <atomic>

struct AudioDeviceThread {
    AudioThread holder;
    std::atomic<void*> published{nullptr};
};

// Stops a thread still running in it, then starts entry(argument).
void AudioDeviceThread_Start(AudioDeviceThread& thread, int (*entry)(void* argument), void* argument);
// Asks the thread to stop and waits for it; harmless when none runs.
void AudioDeviceThread_Stop(AudioDeviceThread& thread);
// For the thread's own loop: true once a stop has been asked for.
bool AudioDeviceThread_ShouldStop(const AudioDeviceThread& thread);
bool AudioDeviceThread_Running(const AudioDeviceThread& thread);
