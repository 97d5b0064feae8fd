/*
 * Runs an entry function on a pthread and lets other threads cut its waits short. Start makes the
 * wake signal and then the thread, whose trampoline calls the entry and clears running on return.
 * WaitForWake blocks on the signal's condition until Wake or a timeout. Thread_StopAndDelete wakes
 * the thread, sets stopFlag under termMutex, joins, then frees the signal, termMutex and the
 * Thread itself.
 */
#include "Platform/Thread.h"
#include "Files/Base/Console.h"
#include <cerrno>
#include <ctime>
#include <thread>

namespace {

// Timed waits use the monotonic clock, so that a change of the wall clock
// neither cuts a sleep short nor stretches it.
ThreadWakeSignal* CreateWakeSignal() {
    ThreadWakeSignal* signal = new ThreadWakeSignal;
    pthread_mutexattr_t mutexAttributes;
    pthread_mutexattr_init(&mutexAttributes);
    pthread_mutexattr_settype(&mutexAttributes, PTHREAD_MUTEX_RECURSIVE);
    if (pthread_mutex_init(&signal->mutex, &mutexAttributes) != 0)
        g_RunnerConsole->Output("Error creating thread wake mutex\n");
    pthread_mutexattr_destroy(&mutexAttributes);
    pthread_condattr_t conditionAttributes;
    pthread_condattr_init(&conditionAttributes);
    pthread_condattr_setclock(&conditionAttributes, CLOCK_MONOTONIC);
    if (pthread_cond_init(&signal->condition, &conditionAttributes) != 0)
        g_RunnerConsole->Output("Error creating thread wake condition variable\n");
    pthread_condattr_destroy(&conditionAttributes);
    signal->holders = 0;
    return signal;
}

}  // namespace

void* Thread_Trampoline(void* parameter) {
    Thread* thread = static_cast<Thread*>(parameter);
    thread->entry(thread->passSelf ? thread : thread->argument);
    thread->running = false;
    return nullptr;
}

// The wake signal is made before the thread, so that its body can use it at once.
bool Thread::Start(Entry entryFunction, void* entryArgument, const char*) {
    argument = entryArgument;
    entry = entryFunction;
    running = true;
    wake = CreateWakeSignal();
    createError = pthread_create(&handle, nullptr, Thread_Trampoline, this);
    if (createError != 0) {
        running = false;
        DestroyWakeSignal();
        return false;
    }
    return true;
}

void Thread::Join() { pthread_join(handle, nullptr); }

// The mutex is recursive; holders counts the nested holds and changes only while the mutex is
// held.
void Thread::LockWake() {
    pthread_mutex_lock(&wake->mutex);
    ++wake->holders;
}

void Thread::UnlockWake() {
    --wake->holders;
    pthread_mutex_unlock(&wake->mutex);
}

// Returns 0 when woken, 1 on timeout, -1 on another error; a negative timeout waits without limit.
// No hold is left on return, not even one the caller took before.
int Thread::WaitForWake(int64_t timeoutMicroseconds) {
    LockWake();
    // The condition wait releases the mutex only once: drop the other holds.
    while (wake->holders > 1) UnlockWake();
    waiting = true;
    int result;
    if (timeoutMicroseconds < 0) {
        result = pthread_cond_wait(&wake->condition, &wake->mutex);
    } else {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // An absolute deadline in microseconds: at 5.3 s, a timeout of 800000 gives 6100000, split
        // into 6 s and 100000000 ns.
        int64_t deadline = int64_t(now.tv_sec) * 1000000 + timeoutMicroseconds + now.tv_nsec / 1000;
        timespec until = {static_cast<time_t>(deadline / 1000000), static_cast<long>(deadline % 1000000) * 1000};
        result = pthread_cond_timedwait(&wake->condition, &wake->mutex, &until);
    }
    waiting = false;
    UnlockWake();
    if (result == 0) return 0;
    return result == ETIMEDOUT ? 1 : -1;
}

void Thread::Wake() {
    if (wake == nullptr) return;
    LockWake();
    if (waiting) {
        pthread_cond_signal(&wake->condition);
        // Cleared here, so a second Wake before the waiter runs does not signal again.
        waiting = false;
    }
    UnlockWake();
}

void Thread::DestroyWakeSignal() {
    if (wake == nullptr) return;
    pthread_mutex_destroy(&wake->mutex);
    pthread_cond_destroy(&wake->condition);
    delete wake;
    // Null makes a repeated call harmless, as when Thread_StopAndDelete follows a failed Start.
    wake = nullptr;
}

void Thread_StopAndDelete(Thread* thread) {
    thread->Wake();
    thread->termMutex->Lock();
    thread->stopFlag = true;
    thread->termMutex->Unlock();
    // A failed pthread_create leaves no valid handle to join. The join comes before the deletes
    // because the body may still use the signal and the mutex.
    if (thread->createError == 0) thread->Join();
    thread->DestroyWakeSignal();
    delete thread->termMutex;
    delete thread;
}

// Split into seconds and nanoseconds: nanosleep refuses a nanosecond field of
// a second or more.
void Thread_SleepMs(int milliseconds) {
    if (milliseconds <= 0) return;
    // For example, 2500 ms becomes 2 s and 500000000 ns.
    timespec duration = {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    nanosleep(&duration, nullptr);
}

unsigned int Thread_HardwareConcurrency() { return std::thread::hardware_concurrency(); }
