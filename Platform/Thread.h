#pragma once
// The thread object: a POSIX thread with a stop request guarded by its
// "TermMutex" and a wake signal for timed sleeps. The owner constructs it,
// gives it a termMutex, starts it, and stops it with Thread_StopAndDelete.
#include "Platform/Mutex.h"
#include <atomic>
#include <cstdint>
#include <pthread.h>

struct ThreadWakeSignal {
    pthread_mutex_t mutex;  // recursive
    pthread_cond_t condition;
    std::atomic<int32_t> holders;  // current holds of mutex
};

class Thread {
public:
    using Entry = int (*)(void* argument);

    // Starts the thread on entry (handed the Thread itself unless passSelf is
    // cleared); false when the thread cannot be created. The name only labels
    // the call.
    bool Start(Entry entry, void* argument, const char* name);
    void Join();
    void LockWake();
    void UnlockWake();
    // Called by the thread on itself: 0 woken, 1 timed out, -1 other failure.
    // The timeout is in microseconds, negative for none. Every hold of the wake
    // mutex (also those of an earlier LockWake) is released by the wait.
    int WaitForWake(int64_t timeoutMicroseconds);
    // Wakes the thread if it is waiting; a wake before the wait is not kept.
    void Wake();
    void DestroyWakeSignal();

    pthread_t handle{};
    int32_t createError = 0;
    std::atomic<bool> stopFlag{false};
    std::atomic<bool> running{false};
    bool passSelf = true;
    void* argument = nullptr;
    Entry entry = nullptr;
    Mutex* termMutex = nullptr;
    std::atomic<bool> waiting{false};
    ThreadWakeSignal* wake = nullptr;
};

// Stops a thread its owner made with new and a termMutex of its own: Wake,
// stopFlag set under termMutex, Join (a thread the platform refused has
// nothing to join), DestroyWakeSignal, then termMutex and the Thread deleted.
void Thread_StopAndDelete(Thread* thread);

// The function every POSIX thread of a Thread runs.
void* Thread_Trampoline(void* thread);
void Thread_SleepMs(int milliseconds);
// The number of hardware threads (0 when it cannot be determined).
unsigned int Thread_HardwareConcurrency();
