#pragma once
// Stand-in for the thread object of the platform layer until it lands: a
// POSIX thread with a stop request under "TermMutex" and a wake signal.
#include "Platform/Mutex.h"
#include <atomic>
#include <pthread.h>

struct ThreadWakeSignal {
    pthread_mutex_t mutex;
    pthread_cond_t condition;
    std::atomic<int32_t> holders;
};

class Thread {
public:
    using Entry = int (*)(void* argument);

    // Starts the thread on entry (handed the Thread itself unless passSelf is
    // cleared); false when the thread cannot be created.
    bool Start(Entry entry, void* argument, const char* name);
    void Join();
    void LockWake();
    void UnlockWake();
    // 0 woken, 1 timed out, -1 other failure; microseconds, negative: no limit.
    // Releases every hold of the wake mutex while it waits.
    int WaitForWake(int64_t timeoutMicroseconds);
    void Wake();
    void DestroyWakeSignal();

    pthread_t handle{};
    int32_t createError = 0;
    bool stopFlag = false;
    std::atomic<bool> running{false};
    bool passSelf = true;
    void* argument = nullptr;
    Entry entry = nullptr;
    Mutex* termMutex = nullptr;
    std::atomic<bool> waiting{false};
    ThreadWakeSignal* wake = nullptr;
};

// The number of hardware threads (0 when it cannot be determined).
unsigned int Thread_HardwareConcurrency();
