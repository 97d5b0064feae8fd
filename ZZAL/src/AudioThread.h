#pragma once
// One thread of the host's thread table. A holder owns at most one thread
// and joins it when it goes; to restart a thread, start it in a temporary
// holder and swap that into place, so the temporary joins the old one.
#include <cstdint>
#include <utility>

struct AudioThread {
    void* handle = nullptr;

    AudioThread() = default;
    ~AudioThread();
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;
    void Swap(AudioThread& other) { std::swap(handle, other.handle); }
};

void AudioThread_Start(AudioThread& thread, int (*entry)(void* argument), void* argument);
// Asks the thread to stop and waits for it; an empty holder is left alone.
void AudioThread_Join(AudioThread& thread);
void AudioThread_Sleep(int32_t milliseconds);
bool AudioThread_ShouldStop(const AudioThread& thread);
