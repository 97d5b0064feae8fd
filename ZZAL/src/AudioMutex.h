#pragma once
// One mutex of the host's mutex table, and a scope that holds it.

struct AudioMutex {
    void* handle = nullptr;
};

void AudioMutex_Create(AudioMutex& mutex);
void AudioMutex_Destroy(AudioMutex& mutex);  // a holder without a mutex is left alone
void AudioMutex_Lock(AudioMutex& mutex);
void AudioMutex_Unlock(AudioMutex& mutex);

class AudioMutexLock {
public:
    explicit AudioMutexLock(AudioMutex& mutex) : mutex_(mutex) { AudioMutex_Lock(mutex_); }
    ~AudioMutexLock() { AudioMutex_Unlock(mutex_); }
    AudioMutexLock(const AudioMutexLock&) = delete;
    AudioMutexLock& operator=(const AudioMutexLock&) = delete;

private:
    AudioMutex& mutex_;
};
